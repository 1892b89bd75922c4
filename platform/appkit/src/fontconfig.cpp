// The font set: exactly the font files that the setup step installs (fonts-dejavu-core,
// fonts-dejavu-extra, fonts-liberation2), added by path to a fontconfig configuration of the
// stand-in's own. Nothing of the system's or the user's configuration is read (no file, no
// folder, no environment variable), so text is drawn alike on every machine, whatever else is
// installed. A character that none of the files has is drawn as the missing-glyph box.
#include <fontconfig/fontconfig.h>
#include <pango/pangofc-fontmap.h>

#include "internal.h"

namespace appkit {

namespace {

const char* const kFontFolder = "/usr/share/fonts/truetype/";

const char* const kFontFiles[] = {
    "dejavu/DejaVuSans.ttf",
    "dejavu/DejaVuSans-Bold.ttf",
    "dejavu/DejaVuSans-Oblique.ttf",
    "dejavu/DejaVuSans-BoldOblique.ttf",
    "dejavu/DejaVuSans-ExtraLight.ttf",
    "dejavu/DejaVuSansCondensed.ttf",
    "dejavu/DejaVuSansCondensed-Bold.ttf",
    "dejavu/DejaVuSansCondensed-Oblique.ttf",
    "dejavu/DejaVuSansCondensed-BoldOblique.ttf",
    "dejavu/DejaVuSansMono.ttf",
    "dejavu/DejaVuSansMono-Bold.ttf",
    "dejavu/DejaVuSansMono-Oblique.ttf",
    "dejavu/DejaVuSansMono-BoldOblique.ttf",
    "dejavu/DejaVuSerif.ttf",
    "dejavu/DejaVuSerif-Bold.ttf",
    "dejavu/DejaVuSerif-Italic.ttf",
    "dejavu/DejaVuSerif-BoldItalic.ttf",
    "dejavu/DejaVuSerifCondensed.ttf",
    "dejavu/DejaVuSerifCondensed-Bold.ttf",
    "dejavu/DejaVuSerifCondensed-Italic.ttf",
    "dejavu/DejaVuSerifCondensed-BoldItalic.ttf",
    "dejavu/DejaVuMathTeXGyre.ttf",
    "liberation2/LiberationSans-Regular.ttf",
    "liberation2/LiberationSans-Bold.ttf",
    "liberation2/LiberationSans-Italic.ttf",
    "liberation2/LiberationSans-BoldItalic.ttf",
    "liberation2/LiberationSerif-Regular.ttf",
    "liberation2/LiberationSerif-Bold.ttf",
    "liberation2/LiberationSerif-Italic.ttf",
    "liberation2/LiberationSerif-BoldItalic.ttf",
    "liberation2/LiberationMono-Regular.ttf",
    "liberation2/LiberationMono-Bold.ttf",
    "liberation2/LiberationMono-Italic.ttf",
    "liberation2/LiberationMono-BoldItalic.ttf",
};

// The fallbacks: a character that the asked-for face lacks is looked for in the DejaVu face of
// its kind (sans, serif with its mathematical companion, monospace), then in DejaVu Sans, then in
// the other files in fontconfig's order; Debian's own configuration falls back alike for these
// faces.
const char* const kRules = R"(<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">
<fontconfig>
  <match target="pattern">
    <test name="family"><string>Liberation Sans</string></test>
    <edit name="family" mode="append_last"><string>DejaVu Sans</string></edit>
  </match>
  <match target="pattern">
    <test name="family"><string>Liberation Mono</string></test>
    <edit name="family" mode="append_last"><string>DejaVu Sans Mono</string></edit>
  </match>
  <match target="pattern">
    <test name="family"><string>Liberation Serif</string></test>
    <edit name="family" mode="append_last"><string>DejaVu Serif</string></edit>
  </match>
  <match target="pattern">
    <test name="family"><string>DejaVu Serif</string></test>
    <edit name="family" mode="append_last"><string>DejaVu Math TeX Gyre</string></edit>
  </match>
  <match target="pattern">
    <edit name="family" mode="append_last"><string>DejaVu Sans</string></edit>
  </match>
</fontconfig>
)";

// The configuration, made once; raises naming the file when one of the files is missing.
FcConfig* makeConfig()
{
    FcConfig* config = FcConfigCreate();
    // FcConfigCreate takes a root folder from the environment: the files are the machine's own.
    FcConfigSetSysRoot(config, nullptr);
    if (!FcConfigParseAndLoadFromMemory(config, reinterpret_cast<const FcChar8*>(kRules), FcTrue)) {
        FcConfigDestroy(config);
        raise(NSInternalInconsistencyException, "AppKit: the font rules cannot be read");
    }
    for (const char* file : kFontFiles) {
        std::string path = std::string(kFontFolder) + file;
        if (!FcConfigAppFontAddFile(config, reinterpret_cast<const FcChar8*>(path.c_str()))) {
            FcConfigDestroy(config);
            raise(NSInternalInconsistencyException,
                  "AppKit: the font file " + path + " is missing (./run setup installs it)");
        }
    }
    return config;
}

FcConfig* fontConfig()
{
    static FcConfig* const config = makeConfig();
    return config;
}

}  // namespace

PangoFontMap* newFontMap()
{
    PangoFontMap* map = pango_cairo_font_map_new_for_font_type(CAIRO_FONT_TYPE_FT);
    pango_fc_font_map_set_config(PANGO_FC_FONT_MAP(map), fontConfig());
    return map;
}

}  // namespace appkit
