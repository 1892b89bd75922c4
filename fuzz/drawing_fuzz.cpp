// Host programs made from the input and run by the runner on a 64 by 64 canvas with a step limit.
// Every statement calls the plugin's drawing, text, image, colour, state or transform methods,
// or makes what they take (paths, colours, fonts, attribute dictionaries, images, bitmaps,
// transforms, windows and views), with extreme values: NaN, infinities, huge, tiny and negative
// numbers, empty, very long and NUL-holding strings, odd attribute dictionaries, images of zero
// or odd size and files that are no image, transforms that do not invert, unbalanced save and
// restore. The input is read as the choices of a small grammar, so nearly every input is a
// program that runs. A run ends normally, with an uncaught host exception, with a Cocoa exception
// that a plugin method without the guarded call passed on, or at the step limit; anything else
// (a syntax error, locks or Cocoa objects left behind, the canvas lost) aborts, as does every
// fault the sanitizers see.
//
// FUZZ_SHOW=1 in the environment prints each program and its report on standard error.
#include <Foundation/FoundationTesting.h>
#include <hostlang/hostlang.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "input.h"

namespace {

namespace fs = std::filesystem;

// Numbers for coordinates, sizes, colour components, angles and fractions.
const char* const kNumbers[] = {
    "0",
    "1",
    "-1",
    "0.5",
    "2",
    "3",
    "7",
    "31.5",
    "32",
    "63",
    "64",
    "65",
    "100",
    "-0.0",
    "1e10",
    "-1e10",
    "2097152",
    "16777216",
    "2147483647",
    "-2147483648",
    "4294967296",
    "Val(\"nan\")",
    "Val(\"inf\")",
    "Val(\"-inf\")",
    "Val(\"1e308\")",
    "Val(\"-1e308\")",
    "Val(\"5e-324\")",
    "Val(\"1e-45\")",
    "Val(\"1e-38\")",
    "Val(\"3.4028235e38\")",
    "Val(\"3.5e38\")",
    "Rnd",
};

// Numbers for integer parameters: operations, options, interpolations, pixels.
const char* const kIntegers[] = {
    "0",   "1",          "2",           "3",  "-1",         "5",          "13",     "14",     "15",
    "255", "2147483647", "-2147483648", "64", "1073741824", "&h7FFFFFFF", "&hFFFF", "-65536",
};

// Sizes of images and windows: small, odd, empty, negative and not numbers at all.
const char* const kSizes[] = {
    "0",
    "1",
    "2",
    "3",
    "7",
    "17",
    "64",
    "0.5",
    "1.5",
    "-1",
    "-3",
    "1e-30",
    "Val(\"nan\")",
    "Val(\"inf\")",
    "Val(\"-inf\")",
    "1e30",
};

// Pixel counts of bitmaps.
const char* const kPixels[] = {"0", "1", "2", "3", "5", "8", "17", "64", "-1", "-7", "300"};

const char* const kStrings[] = {
    "\"\"",
    "\"a\"",
    "\"Hello, world\"",
    "Chr(0)",
    "\"a\" + Chr(0) + \"b\"",
    "Chr(10) + Chr(13) + Chr(9)",
    "Chr(&hFFFD)",
    "Chr(&h10FFFF)",
    "\"\xE2\x9C\x93 \xE2\x82\xAC\"",
    "\"e\" + Chr(&h301) + Chr(&h301)",
    "\"\xD9\x85\xD8\xB1\xD8\xAD\xD8\xA8\xD8\xA7\"",
    "Chr(&hFEFF)",
    "\"\xF0\x9F\x98\x80\"",
    "s0",
    "s1",
    "s0 + s1",
};

const char* const kFontNames[] = {
    "\"DejaVuSans\"",
    "\"DejaVuSans-Bold\"",
    "\"DejaVuSerif\"",
    "\"DejaVuSansMono\"",
    "\"LiberationSans\"",
    "\"Helvetica\"",
    "\"\"",
    "\"NoSuchFont\"",
    "Chr(0)",
};

const char* const kAttributeNames[] = {
    "\"NSFont\"",
    "\"NSColor\"",
    "\"NSBackgroundColor\"",
    "\"NSFontAttributeName\"",
    "\"NSForegroundColorAttributeName\"",
    "\"NSBackgroundColorAttributeName\"",
    "\"NSKern\"",
    "\"\"",
    "Chr(0)",
    "1",
    "Val(\"nan\")",
};

const char* const kColorNames[] = {"redColor",   "clearColor", "blackColor",
                                   "whiteColor", "blueColor",  "windowBackgroundColor"};

const char* const kSpaces[] = {"\"NSDeviceRGBColorSpace\"", "\"NSCalibratedWhiteColorSpace\"",
                               "\"NSDeviceCMYKColorSpace\"", "\"\"", "\"NSPatternColorSpace\""};

// Files to read images from, under the run's folder (see Files).
const char* const kReadFiles[] = {
    "\"/good.png\"",    "\"/truncated.png\"",
    "\"/empty.png\"",   "\"/text.png\"",
    "\"/missing.png\"", "\"\"",
    "\"/out/a.png\"",   "\"/good.png\" + Chr(0) + \"x\"",
};

// Files to write bitmaps to, under the run's output folder.
const char* const kWriteFiles[] = {
    "\"/out/a.png\"",
    "\"/out/\"",
    "\"/out/a\" + Chr(0) + \"b.png\"",
    "\"/out/none/a.png\"",
    "\"/out/"
    "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx"
    "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx"
    "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx"
    ".png\"",
};

// The variables every program declares first; statements use them and make them anew. The
// folder of the files programs read and write is the program's argument, so that the text of a
// program is the same in every process.
const char kPrelude[] = R"(Dim g0 As NSGraphicsQOB = NSGraphicsQOB.graphicsContext
Dim g1 As New NSGraphicsQOB
Dim g2 As NSGraphicsQOB
Dim p0 As NSBezierPathQOB = NSBezierPathQOB.bezierPathWithRect(8, 8, 40, 30)
Dim p1 As NSBezierPathQOB = NSBezierPathQOB.bezierPath
Dim c0 As NSColorQOB = NSColorQOB.redColor
Dim c1 As NSColorQOB
Dim f0 As NSFontQOB = NSFontQOB.fontWithName("DejaVuSans", 12)
Dim d0 As New Dictionary
Dim d1 As New Dictionary
Dim a0 As New NSAttributedStringQOB("text", d0)
Dim im0 As New NSImageQOB(8, 8)
Dim im1 As NSImageQOB
Dim b0 As New NSBitmapImageRepQOB(5, 3, True)
Dim b1 As NSBitmapImageRepQOB
Dim t0 As New NSAffineTransformQOB
Dim t1 As NSAffineTransformQOB
Dim w0 As NSWindowQOB
Dim v0 As NSViewQOB
Dim r0 As NSRectQOB
Dim z0 As NSSizeQOB
Dim q0 As NSPointQOB
Dim s0 As String = "Hello"
Dim s1 As String
Dim o0 As Variant
Dim k0 As Boolean
Dim n0 As Double
Dim dash() As Double = Array(2.0, 1.0)
Dim given() As String = Args
Dim dir As String = given(0)
)";

// Writes a program from the input.
class Writer
{
  public:
    explicit Writer(fuzz::Input& in) : in_(in) {}

    std::string program()
    {
        out_ = kPrelude;
        for (int n = 0; n < 40 && !in_.empty(); ++n)
            guardedStatement();
        return out_;
    }

  private:
    template <size_t N>
    const char* pick(const char* const (&table)[N])
    {
        return table[in_.choice(N)];
    }

    // Values.

    std::string number()
    {
        if (in_.choice(8) != 0) return pick(kNumbers);
        char text[64];
        std::snprintf(text, sizeof text, "Val(\"%.17g\")", in_.number<double>());
        return text;
    }
    std::string integer()
    {
        if (in_.choice(8) != 0) return pick(kIntegers);
        return std::to_string(in_.number<int32_t>());
    }
    std::string boolean() { return in_.byte() & 1 ? "True" : "False"; }
    std::string numbers(int n)
    {
        std::string s = number();
        for (int i = 1; i < n; ++i)
            s += ", " + number();
        return s;
    }
    // Bytes of the input as a string literal: any byte but the line end, quotes doubled.
    std::string literal()
    {
        std::string s = "\"";
        for (char c : in_.bytes()) {
            if (c == '\n')
                s += "\" + Chr(10) + \"";
            else
                s += c == '"' ? std::string("\"\"") : std::string(1, c);
        }
        return s + "\"";
    }
    std::string text() { return in_.choice(6) == 0 ? literal() : pick(kStrings); }
    std::string graphics() { return "g" + std::to_string(in_.choice(3)); }
    std::string path() { return in_.choice(8) == 0 ? "Nil" : "p" + std::to_string(in_.choice(2)); }
    std::string color() { return in_.choice(8) == 0 ? "Nil" : "c" + std::to_string(in_.choice(2)); }
    std::string image()
    {
        return in_.choice(8) == 0 ? "Nil" : "im" + std::to_string(in_.choice(2));
    }
    std::string bitmap()
    {
        return in_.choice(8) == 0 ? "Nil" : "b" + std::to_string(in_.choice(2));
    }
    std::string transform()
    {
        return in_.choice(8) == 0 ? "Nil" : "t" + std::to_string(in_.choice(2));
    }
    std::string dictionary()
    {
        return in_.choice(8) == 0 ? "Nil" : "d" + std::to_string(in_.choice(2));
    }
    std::string attributed() { return in_.choice(8) == 0 ? "Nil" : "a0"; }
    std::string rect()
    {
        switch (in_.choice(4)) {
            case 0:
                return "r0";
            case 1:
                return "NSRectQOB.NSMakeRect(" + numbers(4) + ")";
            default:
                return "New NSRectQOB(" + numbers(4) + ")";
        }
    }
    std::string size() { return in_.choice(4) == 0 ? "z0" : "New NSSizeQOB(" + numbers(2) + ")"; }
    std::string point() { return in_.choice(4) == 0 ? "q0" : "New NSPointQOB(" + numbers(2) + ")"; }
    std::string font()
    {
        switch (in_.choice(5)) {
            case 0:
                return "f0";
            case 1:
                return "NSFontQOB.systemFontOfSize(" + number() + ")";
            case 2:
                return "NSFontQOB.boldSystemFontOfSize(" + number() + ")";
            default:
                return "NSFontQOB.fontWithName(" + std::string(pick(kFontNames)) + ", " + number() +
                       ")";
        }
    }
    std::string newColor()
    {
        switch (in_.choice(8)) {
            case 0:
                return "NSColorQOB.colorWithDeviceRed(" + numbers(4) + ")";
            case 1:
                return "NSColorQOB.colorWithDeviceWhite(" + numbers(2) + ")";
            case 2:
                return "NSColorQOB.colorWithDeviceHue(" + numbers(4) + ")";
            case 3:
                return "NSColorQOB.colorWithDeviceCyan(" + numbers(5) + ")";
            case 4:
                return "NSColorQOB.colorWithCalibratedRed(" + numbers(4) + ")";
            case 5:
                return color() + ".colorWithAlphaComponent(" + number() + ")";
            case 6:
                return color() + ".colorUsingColorSpaceName(" + pick(kSpaces) + ")";
            default:
                return std::string("NSColorQOB.") + pick(kColorNames);
        }
    }
    // What a variant parameter or an attribute's value may be given.
    std::string variant()
    {
        switch (in_.choice(12)) {
            case 0:
                return "Nil";
            case 1:
                return font();
            case 2:
                return color();
            case 3:
                return text();
            case 4:
                return number();
            case 5:
                return integer();
            case 6:
                return transform();
            case 7:
                return dictionary();
            case 8:
                return path();
            case 9:
                return image();
            case 10:
                return boolean();
            default:
                return "o0";
        }
    }
    // An attribute stored in a dictionary: d1 may be stored in d0, but no dictionary in itself
    // or in d1, and no variant that may hold one, so the program makes no cycle of references
    // that the host could never free.
    void attribute()
    {
        std::string d = "d" + std::to_string(in_.choice(2));
        std::string value = variant();
        if (value == "o0" || value == "d0" || value == "d1")
            value = d == "d0" && value == "d1" ? value : "Nil";
        line(d + ".Value(" + pick(kAttributeNames) + ") = " + value);
    }
    std::string file(const char* name) { return std::string("dir + ") + name; }

    // Statements.

    void line(const std::string& s)
    {
        out_.append(static_cast<size_t>(indent_ * 2), ' ');
        out_ += s;
        out_ += '\n';
    }

    // Most statements are caught where they stand, so the rest of the program runs.
    void guardedStatement()
    {
        if (in_.choice(8) == 0) return statement();
        line("Try");
        ++indent_;
        statement();
        --indent_;
        line("Catch e");
        line("End Try");
    }

    void statement()
    {
        switch (in_.choice(12)) {
            case 0:
            case 1:
            case 2:
                return drawing();
            case 3:
            case 4:
                return textStatement();
            case 5:
                return imageStatement();
            case 6:
                return stateStatement();
            case 7:
                return targetStatement();
            case 8:
                return pathStatement();
            case 9:
                return valueStatement();
            case 10:
                return windowStatement();
            default:
                return loop();
        }
    }

    void loop()
    {
        if (depth_ >= 2) return drawing();
        static const char* const kCounts[] = {"1", "2", "3", "10", "1000000"};
        std::string i = "i" + std::to_string(depth_);
        line("For " + i + " As Integer = 1 To " + pick(kCounts));
        ++indent_;
        ++depth_;
        for (size_t n = in_.choice(4) + 1; n > 0; --n)
            guardedStatement();
        --depth_;
        --indent_;
        line("Next");
    }

    void drawing()
    {
        std::string g = graphics() + ".";
        switch (in_.choice(20)) {
            case 0:
                return line(g + "stroke " + path());
            case 1:
                return line(g + "fill " + path());
            case 2:
                return line(g + "addClip " + path());
            case 3:
                return line(g + "setClip " + path());
            case 4:
                return line(g + "fillRect " + rect());
            case 5:
                return line(g + "strokeRect " + rect());
            case 6:
                return line(g + "clipRect " + rect());
            case 7:
                return line(g + "DrawWindowBackground " + numbers(4));
            case 8:
                return line(g + "fillRect " + numbers(4) + ", " + integer());
            case 9:
                return line(g + "fillRect " + numbers(4));
            case 10:
                return line(g + "drawRect " + numbers(4));
            case 11:
                return line(g + "eraseRect " + numbers(4));
            case 12:
                return line(g + "highlightRect " + numbers(4));
            case 13:
                return line(g + "strokeLine " + numbers(4));
            case 14:
                return line(g + "strokeLine " + point() + ", " + point());
            case 15:
                return line(g + "SetColorBW " + numbers(in_.choice(2) + 1));
            case 16:
                return line(g + "SetColorHSV " + numbers(in_.choice(2) + 3));
            case 17:
                return line(g + "SetColorRGB " + numbers(in_.choice(2) + 3));
            case 18:
                return line(g + "SetColorCMYK " + numbers(in_.choice(2) + 4));
            default: {
                static const char* const kSetters[] = {"setColor ", "setFillColor ",
                                                       "setStrokeColor "};
                return line(g + pick(kSetters) + color());
            }
        }
    }

    void textStatement()
    {
        std::string g = graphics() + ".";
        switch (in_.choice(12)) {
            case 0:
                return line("r0 = " + g + "boundingRectWithSize(" + attributed() + ", " + size() +
                            ", " + integer() + ")");
            case 1:
                return line(g + "drawWithRect " + attributed() + ", " + rect() + ", " + integer());
            case 2:
                return line(g + "drawInRect " + attributed() + ", " + rect());
            case 3:
                return line(g + "drawAtPoint " + attributed() + ", " + point());
            case 4:
                return line(g + "drawInRect " + text() + ", " + rect() + ", " + dictionary());
            case 5:
                return line(g + "drawAtPoint " + text() + ", " + point() + ", " + dictionary());
            case 6:
                return line(g + "drawAtPoint " + text() + ", " + point());
            case 7:
                return line("z0 = " + g + "sizeWithAttributes(" + text() + ", " + dictionary() +
                            ")");
            case 8:
                return line("r0 = " + g + "boundingRectWithSize(" + text() + ", " + size() + ", " +
                            integer() + ", " + dictionary() + ")");
            case 9:
                return attribute();
            case 10:
                return line("a0 = New NSAttributedStringQOB(" + text() + ", " + dictionary() + ")");
            default:
                // Strings that double until they are long.
                return line("If Len(s0) < 20000 Then s0 = s0 + s0 + " + text());
        }
    }

    void imageStatement()
    {
        std::string g = graphics() + ".";
        std::string im = "im" + std::to_string(in_.choice(2));
        std::string b = "b" + std::to_string(in_.choice(2));
        switch (in_.choice(12)) {
            case 0:
                return line(g + "drawAtPoint " + image() + ", " + numbers(6) + ", " + integer() +
                            ", " + number());
            case 1:
                return line(g + "drawInRect " + image() + ", " + numbers(8) + ", " + integer() +
                            ", " + number());
            case 2:
                return line(im + " = New NSImageQOB(" + pick(kSizes) + ", " + pick(kSizes) + ")");
            case 3:
                return line(im + " = New NSImageQOB(" + file(pick(kReadFiles)) + ")");
            case 4:
                return line(im + ".setSize New NSSizeQOB(" + pick(kSizes) + ", " + pick(kSizes) +
                            ")");
            case 5:
                return line(im + ".addRepresentation " + bitmap());
            case 6:
                return line(b + " = New NSBitmapImageRepQOB(" + pick(kPixels) + ", " +
                            pick(kPixels) + ", " + boolean() + ")");
            case 7:
                return line(b + " = New NSBitmapImageRepQOB(" + file(pick(kReadFiles)) + ")");
            case 8:
                return line(b + ".setColor " + color() + ", " + integer() + ", " + integer());
            case 9:
                return line("c1 = " + b + ".colorAtX(" + integer() + ", " + integer() + ")");
            case 10:
                return line("k0 = " + b + ".writeToFile(" + file(pick(kWriteFiles)) + ")");
            default:
                return line("z0 = " + im + ".size");
        }
    }

    void stateStatement()
    {
        std::string g = graphics() + ".";
        switch (in_.choice(16)) {
            case 0:
            case 1:
                return line(g + "saveGraphicsState");
            case 2:
            case 3:
                return line(g + "restoreGraphicsState");
            case 4:
                return line(g + "flushGraphics");
            case 5:
                return line("k0 = " + g + "isDrawingToScreen");
            case 6:
                return line("k0 = " + g + "isFlipped");
            case 7:
                return line("o0 = " + g + "graphicsPort");
            case 8:
                return line(g + "shouldAntialias = " + boolean());
            case 9:
                return line(g + "imageInterpolation = " + integer());
            case 10:
                return line(g + "ScaleCoordinates " + numbers(2));
            case 11:
                return line(g + "TranslateCoordinates " + numbers(2));
            case 12:
                return line(g + "ConcatTransform " + variant());
            case 13:
                return line(g + "SetTransform " + variant());
            case 14:
                return line(g + "Valid = " + boolean());
            default:
                return line(g + "Owner = " + variant());
        }
    }

    // Making and dropping the objects that draw, and what they draw into.
    void targetStatement()
    {
        std::string g = graphics();
        switch (in_.choice(14)) {
            case 0:
                return line(g + " = NSGraphicsQOB.graphicsContext");
            case 1:
                return line(g + " = New NSGraphicsQOB");
            case 2:
                return line(g + " = New NSGraphicsQOB(" + image() + ")");
            case 3:
                return line(g + " = New NSGraphicsQOB(" + bitmap() + ")");
            case 4:
                return line(g + " = New NSGraphicsQOB(w0)");
            case 5:
                return line(g + " = New NSGraphicsQOB(v0)");
            case 6:
                return line(g + " = NSGraphicsQOB.graphicsContextWithNSImage(" + image() + ")");
            case 7:
                return line(g + " = NSGraphicsQOB.graphicsContextWithNSBitmapImageRep(" + bitmap() +
                            ")");
            case 8:
                return line(g + " = NSGraphicsQOB.graphicsContextWithNSView(v0)");
            case 9:
                return line(g + " = NSGraphicsQOB.graphicsContextWithNSWindow(w0)");
            case 10:
                return line(g + " = NSGraphicsQOB.graphicsContextWithCGContext(" + variant() +
                            ", " + boolean() + ")");
            case 11:
                return line(g + " = Nil");
            case 12:
                return line(g + ".invalidate");
            default: {
                // A constructor called again on a live object.
                static const char* const kTargets[] = {"im0", "b0", "w0", "v0", "im1", "b1"};
                return line(g + ".Constructor " + pick(kTargets));
            }
        }
    }

    void pathStatement()
    {
        std::string p = "p" + std::to_string(in_.choice(2));
        switch (in_.choice(12)) {
            case 0:
                return line(p + " = NSBezierPathQOB.bezierPath");
            case 1:
                return line(p + " = NSBezierPathQOB.bezierPathWithRect(" + numbers(4) + ")");
            case 2:
                return line(p + " = NSBezierPathQOB.bezierPathWithOvalInRect(" + numbers(4) + ")");
            case 3:
                return line(p + " = NSBezierPathQOB.bezierPathWithRoundedRect(" + numbers(6) + ")");
            case 4:
                return line(p + ".moveToPoint " + numbers(2));
            case 5:
                return line(p + ".lineToPoint " + numbers(2));
            case 6:
                return line(p + ".curveToPoint " + numbers(6));
            case 7:
                return line(p + ".appendBezierPathWithArcWithCenter " + numbers(5) + ", " +
                            boolean());
            case 8:
                return line(p + ".setLineDash " + numbers(3));
            case 9:
                return line("dash = Array(" + numbers(static_cast<int>(in_.choice(4)) + 1) + ")");
            case 10:
                return line(p + ".setLineDash dash, " + number());
            default:
                return line(p + ".appendBezierPathWithRect " + rect());
        }
    }

    void valueStatement()
    {
        std::string t = "t" + std::to_string(in_.choice(2));
        switch (in_.choice(14)) {
            case 0:
                return line(t + " = New NSAffineTransformQOB");
            case 1:
                return line(t + ".scaleBy " + number());
            case 2:
                return line(t + ".scaleXBy " + numbers(2));
            case 3:
                return line(t + ".rotateByDegrees " + number());
            case 4:
                return line(t + ".translateXBy " + numbers(2));
            case 5:
                return line(t + ".invert");
            case 6:
                return line(t + ".appendTransform " + transform());
            case 7:
                return line("q0 = " + t + ".transformPoint(" + numbers(2) + ")");
            case 8:
                return line("c" + std::to_string(in_.choice(2)) + " = " + newColor());
            case 9:
                return line("f0 = " + font());
            case 10:
                return line("d" + std::to_string(in_.choice(2)) + " = New Dictionary");
            case 11:
                return line("s" + std::to_string(in_.choice(2)) + " = " + text());
            case 12:
                return line("o0 = " + variant());
            default:
                return line("r0 = " + rect());
        }
    }

    void windowStatement()
    {
        switch (in_.choice(5)) {
            case 0:
                return line("w0 = New NSWindowQOB(New NSRectQOB(" + numbers(2) + ", " +
                            pick(kSizes) + ", " + pick(kSizes) + "))");
            case 1:
                return line("v0 = New NSViewQOB(New NSRectQOB(" + numbers(2) + ", " + pick(kSizes) +
                            ", " + pick(kSizes) + "))");
            case 2:
                return line("w0.setContentView v0");
            case 3:
                return line("v0 = w0.contentView");
            default:
                return line("w0.contentView.addSubview v0");
        }
    }

    fuzz::Input& in_;
    std::string out_;
    int indent_ = 0;
    int depth_ = 0;
};

// The folder a process's programs read and write their files in: images to read (a good one,
// a truncated one, an empty one and one that is text) and "out", emptied after every run.
class Files
{
  public:
    Files()
    {
        std::string pattern = (fs::temp_directory_path() / "nsgraphicsqob-fuzz-XXXXXX").string();
        if (!mkdtemp(pattern.data())) std::abort();
        folder_ = pattern;
        fs::create_directory(folder_ / "out");
    }
    ~Files()
    {
        std::error_code ignored;
        fs::remove_all(folder_, ignored);
    }
    std::string folder() const { return folder_.string(); }

    // The files programs read, the good image written by the runner itself.
    bool prepare(const hostlang::Options& options)
    {
        std::string good = (folder_ / "good.png").string();
        std::string source =
            "Dim b As New NSBitmapImageRepQOB(3, 2)\n"
            "If Not b.writeToFile(\"" +
            good + "\") Then Raise New IOException(\"cannot write\")\n";
        if (hostlang::runSource(source, "prepare.rbs", options) != hostlang::kOk) return false;
        std::ifstream in(good, std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        write("truncated.png", bytes.substr(0, bytes.size() / 2));
        write("empty.png", "");
        write("text.png", "not an image\n");
        return !bytes.empty();
    }

    // What a run wrote is gone before the next one.
    void clearOutput()
    {
        std::error_code ignored;
        for (const fs::directory_entry& e : fs::directory_iterator(folder_ / "out", ignored))
            fs::remove_all(e.path(), ignored);
    }

  private:
    void write(const char* name, const std::string& bytes)
    {
        std::ofstream((folder_ / name).string(), std::ios::binary) << bytes;
    }

    fs::path folder_;
};

const int kMaxSteps = 1000;

// Runs one program; false when the run ended in a way no program may end.
bool runProgram(const std::string& source, const hostlang::Options& base, bool show)
{
    std::ostringstream out, err;
    hostlang::Options o = base;
    o.out = &out;
    o.err = &err;
    if (show) std::fprintf(stderr, "%s", source.c_str());  // first: the run may not return
    int status = hostlang::runSource(source, "fuzz.rbs", o);
    NSLogClear();  // the lines of the Cocoa exceptions the plugin translated
    if (show) std::fprintf(stderr, "-- status %d\n%s\n", status, err.str().c_str());
    // What the plugins kept is reported whichever way the run ended (the status tells it only
    // for a run that ended normally).
    const std::string report = err.str();
    bool balanced = report.find(": balance: the plugins ") == std::string::npos &&
                    report.find(" Cocoa object(s) still alive at the end") == std::string::npos;
    if (balanced && (status == hostlang::kOk || status == hostlang::kUncaught ||
                     status == hostlang::kCocoaEscape || status == hostlang::kStepLimit))
        return true;
    std::fprintf(stderr, "%s-- the run ended with status %d:\n%s\n", source.c_str(), status,
                 err.str().c_str());
    return false;
}

hostlang::Options options(const std::string& folder)
{
    hostlang::Options o;
    o.args = {folder};
    o.canvasWidth = 64;
    o.canvasHeight = 64;
    o.maxSteps = kMaxSteps;
    return o;
}

// Programs of every statement with tame values (the same filler byte for every choice after the
// statement's own), run before the first input, so that what the plugins and the stand-ins
// prepare on first use (entries, classes, selectors, fonts, messages) is ready for every input
// alike and no input's path depends on what ran before it.
void warmUp(Files& files, const hostlang::Options& o)
{
    for (uint8_t filler : {0, 1, 2, 3, 5})
        for (uint8_t kind = 0; kind < 12; ++kind)
            for (uint8_t sub = 0; sub < 20; ++sub) {
                std::string bytes = {1, static_cast<char>(kind), static_cast<char>(sub)};
                bytes.append(48, static_cast<char>(filler));
                fuzz::Input in(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
                if (!runProgram(Writer(in).program(), o, false)) std::abort();
                files.clearOutput();
            }
}

Files* files = nullptr;
hostlang::Options runOptions;
bool show = false;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    show = std::getenv("FUZZ_SHOW") != nullptr;
    NSLogSetEcho(show);
    files = new Files;
    runOptions = options(files->folder());
    if (!hostlang::startHost(runOptions) || !files->prepare(runOptions)) std::abort();
    warmUp(*files, runOptions);
    std::atexit([] { delete files; });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::Input in(data, size);
    std::string source = Writer(in).program();
    bool ok = runProgram(source, runOptions, show);
    files->clearOutput();
    if (!ok) std::abort();
    return 0;
}
