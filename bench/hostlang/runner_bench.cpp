// A host program run by the host-language runner against the same program written in C++: both
// draw 10^5 fills through NSGraphicsQOB into a 64 by 64 bitmap made current, in the same process,
// where the runner loaded the plugin's bundle. The C++ program calls the fillRect handler the
// plugin registered directly, so the difference is what the runner and the host's calls add.
// The program runs twice: with the rectangle written as literals, whose host values the call
// site makes once, and with it held in variables, read and made into host values at every call.
//
// Goal: the runner within 1.5x of the C++ loop, either way.
#include <AppKit/AppKitTesting.h>
#include <benchmark/benchmark.h>
#include <hostlang/hostlang.h>
#include <hostrt/calls.h>

#include <sstream>
#include <string>

using namespace objc::literals;

namespace {

constexpr int kIterations = 100000;
constexpr int kCanvas = 64;

const char* const kLiteralProgram = R"(Dim g As NSGraphicsQOB = NSGraphicsQOB.graphicsContext()
g.SetColorRGB(1, 0, 0)
For i As Integer = 1 To 100000
  g.fillRect(20, 20, 10, 10)
Next
)";

const char* const kVariableProgram = R"(Dim g As NSGraphicsQOB = NSGraphicsQOB.graphicsContext()
g.SetColorRGB(1, 0, 0)
Dim x As Double = 20
Dim y As Double = 20
Dim w As Double = 10
Dim h As Double = 10
For i As Integer = 1 To 100000
  g.fillRect(x, y, w, h)
Next
)";

hostlang::Options canvasOptions(std::ostream& err)
{
    hostlang::Options o;
    o.canvasWidth = kCanvas;
    o.canvasHeight = kCanvas;
    o.err = &err;
    return o;
}

void runProgram(benchmark::State& state, const char* program)
{
    std::ostringstream err;
    const hostlang::Options options = canvasOptions(err);
    if (!hostlang::startHost(options)) return state.SkipWithError(err.str().c_str());
    for (auto _ : state) {
        int status = hostlang::runSource(program, "loop.rbs", options);
        if (status != hostlang::kOk) return state.SkipWithError(err.str().c_str());
    }
}
void RunnerLoop(benchmark::State& state)
{
    runProgram(state, kLiteralProgram);
}
void RunnerLoopVariables(benchmark::State& state)
{
    runProgram(state, kVariableProgram);
}
BENCHMARK(RunnerLoop)->Unit(benchmark::kMillisecond);
BENCHMARK(RunnerLoopVariables)->Unit(benchmark::kMillisecond);

using FillRect = void (*)(hostrt::Object*, double, double, double, double);

// The handler of "fillRect(x as double, ...)" as the plugin registered it, or null.
FillRect registeredFillRect()
{
    const hostrt::RegisteredClass* cls = hostrt::registeredClass("NSGraphicsQOB");
    if (!cls) return nullptr;
    for (const hostrt::MethodRow& m : cls->methods)
        if (m.declaration == "fillRect(x as double, y as double, w as double, h as double)")
            return reinterpret_cast<FillRect>(m.function);
    return nullptr;
}

// The program in C++: the canvas made current, the object made, the colour set and the loop.
void CxxLoop(benchmark::State& state)
{
    std::ostringstream err;
    if (!hostlang::startHost(canvasOptions(err))) return state.SkipWithError(err.str().c_str());
    FillRect fillRect = registeredFillRect();
    if (!fillRect) return state.SkipWithError("the plugin registered no fillRect(x, y, w, h)");
    for (auto _ : state) {
        objc::AutoreleasePool pool;
        NSBitmapImageRep* bitmap = appkit_testing::makeBitmap(kCanvas, kCanvas);
        objc::send<void>("NSGraphicsContext"_cls, "setCurrentContext:"_sel,
                         objc::send<id>("NSGraphicsContext"_cls,
                                        "graphicsContextWithBitmapImageRep:"_sel, bitmap));
        hostrt::CallResult g = hostrt::callShared("NSGraphicsQOB", "graphicsContext");
        if (!g.ok() || !hostrt::call(g.owned, "SetColorRGB", {1.0, 0.0, 0.0}).ok())
            return state.SkipWithError("the NSGraphicsQOB could not be made");
        for (int i = 1; i <= kIterations; ++i)
            fillRect(g.owned.object(), 20, 20, 10, 10);
        if (!(appkit_testing::pixelAt(bitmap, 25, 25) == appkit_testing::Pixel{255, 0, 0, 255}))
            state.SkipWithError("the bitmap does not show the fill");
        g = hostrt::CallResult();
        appkit_testing::resetThreadState();
        objc_release(bitmap);
    }
}
BENCHMARK(CxxLoop)->Unit(benchmark::kMillisecond);

}  // namespace
