// NSFont: the faces every Mac has, by their PostScript names, drawn with faces of the same
// metrics where Debian has them (Liberation Sans, Serif and Mono for Helvetica and Arial, Times
// and Times New Roman, Courier and Courier New; DejaVu Sans Mono, which Menlo is made from), and
// DejaVu Sans for Lucida Grande, the system font; and the DejaVu faces by their own names. An
// unknown name answers nil, as AppKit does.
#include <cstdio>

#include "internal.h"

namespace appkit {

struct Face
{
    const char* postScriptName;  // fontName
    const char* family;          // familyName
    const char* drawnWith;       // the fontconfig family that draws it
    bool bold, italic;
};

namespace {

using Cls = objc_class;

// A family's faces in the order regular, bold, italic, bold italic; the first one also answers
// to the family's name.
const Face kFaces[] = {
    {"LucidaGrande", "Lucida Grande", "DejaVu Sans", false, false},
    {"LucidaGrande-Bold", "Lucida Grande", "DejaVu Sans", true, false},
    {"Helvetica", "Helvetica", "Liberation Sans", false, false},
    {"Helvetica-Bold", "Helvetica", "Liberation Sans", true, false},
    {"Helvetica-Oblique", "Helvetica", "Liberation Sans", false, true},
    {"Helvetica-BoldOblique", "Helvetica", "Liberation Sans", true, true},
    {"ArialMT", "Arial", "Liberation Sans", false, false},
    {"Arial-BoldMT", "Arial", "Liberation Sans", true, false},
    {"Arial-ItalicMT", "Arial", "Liberation Sans", false, true},
    {"Arial-BoldItalicMT", "Arial", "Liberation Sans", true, true},
    {"Times-Roman", "Times", "Liberation Serif", false, false},
    {"Times-Bold", "Times", "Liberation Serif", true, false},
    {"Times-Italic", "Times", "Liberation Serif", false, true},
    {"Times-BoldItalic", "Times", "Liberation Serif", true, true},
    {"TimesNewRomanPSMT", "Times New Roman", "Liberation Serif", false, false},
    {"TimesNewRomanPS-BoldMT", "Times New Roman", "Liberation Serif", true, false},
    {"TimesNewRomanPS-ItalicMT", "Times New Roman", "Liberation Serif", false, true},
    {"TimesNewRomanPS-BoldItalicMT", "Times New Roman", "Liberation Serif", true, true},
    {"Courier", "Courier", "Liberation Mono", false, false},
    {"Courier-Bold", "Courier", "Liberation Mono", true, false},
    {"Courier-Oblique", "Courier", "Liberation Mono", false, true},
    {"Courier-BoldOblique", "Courier", "Liberation Mono", true, true},
    {"CourierNewPSMT", "Courier New", "Liberation Mono", false, false},
    {"CourierNewPS-BoldMT", "Courier New", "Liberation Mono", true, false},
    {"CourierNewPS-ItalicMT", "Courier New", "Liberation Mono", false, true},
    {"CourierNewPS-BoldItalicMT", "Courier New", "Liberation Mono", true, true},
    {"Menlo-Regular", "Menlo", "DejaVu Sans Mono", false, false},
    {"Menlo-Bold", "Menlo", "DejaVu Sans Mono", true, false},
    {"Menlo-Italic", "Menlo", "DejaVu Sans Mono", false, true},
    {"Menlo-BoldItalic", "Menlo", "DejaVu Sans Mono", true, true},
    {"DejaVuSans", "DejaVu Sans", "DejaVu Sans", false, false},
    {"DejaVuSans-Bold", "DejaVu Sans", "DejaVu Sans", true, false},
    {"DejaVuSans-Oblique", "DejaVu Sans", "DejaVu Sans", false, true},
    {"DejaVuSans-BoldOblique", "DejaVu Sans", "DejaVu Sans", true, true},
    {"DejaVuSansMono", "DejaVu Sans Mono", "DejaVu Sans Mono", false, false},
    {"DejaVuSansMono-Bold", "DejaVu Sans Mono", "DejaVu Sans Mono", true, false},
    {"DejaVuSansMono-Oblique", "DejaVu Sans Mono", "DejaVu Sans Mono", false, true},
    {"DejaVuSansMono-BoldOblique", "DejaVu Sans Mono", "DejaVu Sans Mono", true, true},
    {"DejaVuSerif", "DejaVu Serif", "DejaVu Serif", false, false},
    {"DejaVuSerif-Bold", "DejaVu Serif", "DejaVu Serif", true, false},
    {"DejaVuSerif-Italic", "DejaVu Serif", "DejaVu Serif", false, true},
    {"DejaVuSerif-BoldItalic", "DejaVu Serif", "DejaVu Serif", true, true},
};
const CGFloat kDefaultSize = 12;
// The largest size text is laid out at: pango's 32-bit units and cairo's glyph masks (16 MiB for
// one glyph at this size) hold no more.
const CGFloat kMaxSize = 4096;

// The face of that PostScript name, or of that family's regular face; null for none.
const Face* faceNamed(const std::string& name)
{
    for (const Face& f : kFaces)
        if (name == f.postScriptName || (!f.bold && !f.italic && name == f.family)) return &f;
    return nullptr;
}

PangoFontDescription* describe(const Face& face, CGFloat size)
{
    PangoFontDescription* d = pango_font_description_new();
    pango_font_description_set_family_static(d, face.drawnWith);
    pango_font_description_set_weight(d, face.bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
    pango_font_description_set_style(d, face.italic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
    pango_font_description_set_absolute_size(d, double(size) * PANGO_SCALE);
    return d;
}

// A size of 0 or less (or NaN) means the default size; one beyond kMaxSize raises, naming the
// class message sel.
NSFont* newFont(const Face& face, CGFloat size, SEL sel)
{
    if (size > kMaxSize) {
        char text[64];
        std::snprintf(text, sizeof text, "%.9g points is larger than the %g", double(size),
                      double(kMaxSize));
        raise(NSInvalidArgumentException, std::string("+[NSFont ") + sel_getName(sel) +
                                              "]: a font size of " + text +
                                              " that text can be laid out at");
    }
    auto* f = objc::create<Font>("NSFont"_cls);
    f->face = &face;
    f->size = size > 0 ? size : kDefaultSize;
    f->desc = describe(face, f->size);
    return static_cast<Font*>(objc_autorelease(f));
}

NSFont* fontWithName(Cls*, SEL sel, NSString* name, CGFloat size)
{
    const Face* f = name ? faceNamed(toStdString(name)) : nullptr;
    return f ? newFont(*f, size, sel) : nullptr;  // an unknown name answers nil, as AppKit does
}
NSFont* systemFont(Cls*, SEL sel, CGFloat size)
{
    static const Face& face = *faceNamed("LucidaGrande");
    return newFont(face, size, sel);
}
NSFont* boldSystemFont(Cls*, SEL sel, CGFloat size)
{
    static const Face& face = *faceNamed("LucidaGrande-Bold");
    return newFont(face, size, sel);
}
CGFloat systemFontSize(Cls*, SEL)
{
    return kDefaultSize;
}
NSString* fontName(Font* self, SEL)
{
    return NSStr(self->face->postScriptName);
}
NSString* familyName(Font* self, SEL)
{
    return NSStr(self->face->family);
}
CGFloat pointSize(Font* self, SEL)
{
    return self->size;
}

CGFloat metric(Font* self, bool ascent)
{
    PangoFontMetrics* m = pango_context_get_metrics(layoutContext(true), self->desc, nullptr);
    int v = ascent ? pango_font_metrics_get_ascent(m) : -pango_font_metrics_get_descent(m);
    pango_font_metrics_unref(m);
    return CGFloat(double(v) / PANGO_SCALE);
}
CGFloat ascender(Font* self, SEL)
{
    return metric(self, true);
}
CGFloat descender(Font* self, SEL)
{
    return metric(self, false);  // negative, below the baseline
}

}  // namespace

Font::~Font()
{
    pango_font_description_free(desc);
}

const FontSpec& defaultFont()
{
    static const Face& face = *faceNamed("DejaVuSans");
    static const FontSpec font{&face, kDefaultSize, describe(face, kDefaultSize)};
    return font;
}

void registerFontClass()
{
    Class f = objc::defineClass<Font>("NSFont", "NSObject"_cls);
    objc::addClassMethod<&fontWithName>(f, "fontWithName:size:");
    objc::addClassMethod<&systemFont>(f, "systemFontOfSize:");
    objc::addClassMethod<&systemFont>(f, "userFontOfSize:");
    objc::addClassMethod<&boldSystemFont>(f, "boldSystemFontOfSize:");
    objc::addClassMethod<&systemFontSize>(f, "systemFontSize");
    objc::addMethod<&fontName>(f, "fontName");
    objc::addMethod<&familyName>(f, "familyName");
    objc::addMethod<&pointSize>(f, "pointSize");
    objc::addMethod<&ascender>(f, "ascender");
    objc::addMethod<&descender>(f, "descender");
}

}  // namespace appkit
