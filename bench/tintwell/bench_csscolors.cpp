// The command line's CSS colors against the reference implementation of CSS Color 4 in
// JavaScript (colorjs.io on nodejs): the same random colors of every syntax, read, brought into
// sRGB (gamut mapping included) and printed in every notation, by `tintwell --format all -` and
// by the same work in colorjs.io, one after the other in each iteration. Both are timed from
// the outside, start-up included, as a script waits for them.

#include <benchmark/benchmark.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QStringList>
#include <QTemporaryDir>

namespace {

// The three paths are macros given at compile time, so a moved program, folder or script needs a
// rebuild.
const QString program = QStringLiteral(TINTWELL_PROGRAM);
const QString colorjsFolder = QStringLiteral(COLORJS_FOLDER);
const QString referenceScript = QStringLiteral(REFERENCE_SCRIPT);

// A seeded generator that the functions below share by reference. Each draw advances it, so an
// added or removed draw changes the colors that follow.
class Random
{
public:
    explicit Random(quint32 seed) : generator(seed) {}
    // generateDouble() stays below 1, so high itself is never drawn, but number() may still round
    // up to it: 0.996 with two decimals prints as 1.00.
    double between(double low, double high) { return low + (high - low) * generator.generateDouble(); }
    int below(int n) { return int(generator.bounded(n)); }
    // below(100) gives 0 to 99, so a percent of 25 holds for the 25 values 0 to 24.
    bool chance(int percent) { return below(100) < percent; }
    QString number(double low, double high, int decimals)
    {
        return QString::number(between(low, high), 'f', decimals);
    }

private:
    QRandomGenerator generator;
};

// Returns an empty text for three colors in four, so callers append it unconditionally before the
// closing parenthesis. The legacy comma syntax takes ", 0.37", the modern one " / 0.37".
QString alpha(Random &r, bool legacy)
{
    if (!r.chance(25))
        return QString();
    const QString value = r.chance(50) ? r.number(0, 1, 2) : r.number(0, 100, 0) + u'%';
    return legacy ? ", " + value : " / " + value;
}

QString hue(Random &r)
{
    // The empty unit stands twice, so a third of the hues are plain numbers.
    static const char *const units[] = {"", "", "deg", "turn", "rad", "grad"};
    const int unit = r.below(6);
    // The angle is drawn in degrees and converted to the unit: 90 degrees becomes 0.25turn,
    // 1.5708rad or 100.00grad.
    const double scale = unit == 3 ? 1.0 / 360 : unit == 4 ? M_PI / 180 : unit == 5 ? 400.0 / 360 : 1;
    // Turns and radians are small numbers and get four decimals: a step of 0.01turn would already
    // be 3.6 degrees.
    return QString::number(r.between(0, 360) * scale, 'f', unit == 3 || unit == 4 ? 4 : 2) + QLatin1String(units[unit]);
}

// One color text of a syntax picked at random; a fifth of the wide-gamut ones lie beyond sRGB.
QString randomColor(Random &r)
{
    static const char *const names[] = {"red", "rebeccapurple", "cornflowerblue", "transparent",
                                        "DarkSlateGray", "papayawhip", "Navy", "lime"};
    static const char *const spaces[] = {"srgb", "srgb-linear", "display-p3", "a98-rgb",
                                         "prophoto-rgb", "rec2020", "xyz", "xyz-d50", "xyz-d65"};
    auto pc = [&](double high = 100) { return r.number(0, high, 1) + u'%'; };
    // Draws 11 and 12 both reach the default, so color() with its nine spaces comes up twice as
    // often as any other case.
    switch (r.below(13)) {
    case 0:
        return QLatin1String(names[r.below(8)]);
    case 1: {
        // Lengths 4 and 8 carry alpha in the hex digits, so alpha() is not called here.
        static const int digits[] = {3, 4, 6, 8};
        QString hex(u'#');
        for (int i = digits[r.below(4)]; i > 0; --i)
            hex += QLatin1Char("0123456789abcdef"[r.below(16)]);
        return hex;
    }
    case 2:
        return "rgb(" + QString::number(r.below(256)) + ", " + QString::number(r.below(256)) + ", "
               + QString::number(r.below(256)) + alpha(r, true) + u')';
    case 3:
        return "rgb(" + pc() + u' ' + pc() + u' ' + pc() + alpha(r, false) + u')';
    case 4:
        return "hsl(" + hue(r) + ", " + pc() + ", " + pc() + alpha(r, true) + u')';
    case 5:
        return "hsl(" + hue(r) + u' ' + pc() + u' ' + pc() + alpha(r, false) + u')';
    case 6:
        // Whiteness and blackness may add up to more than 100%, such as 60% and 60%, which also
        // exercises the scaling that hwb() then requires.
        return "hwb(" + hue(r) + u' ' + pc(60) + u' ' + pc(60) + alpha(r, false) + u')';
    case 7:
        return "lab(" + pc() + u' ' + r.number(-125, 125, 2) + u' ' + r.number(-125, 125, 2) + alpha(r, false) + u')';
    case 8:
        return "lch(" + pc() + u' ' + r.number(0, 150, 2) + u' ' + hue(r) + alpha(r, false) + u')';
    case 9:
        return "oklab(" + pc() + u' ' + r.number(-0.4, 0.4, 4) + u' ' + r.number(-0.4, 0.4, 4) + alpha(r, false) + u')';
    case 10:
        return "oklch(" + pc() + u' ' + r.number(0, 0.4, 4) + u' ' + hue(r) + alpha(r, false) + u')';
    default: {
        // With 1.1 a channel may pass 1 but need not: values above 1 are one eleventh of the
        // range.
        const double high = r.chance(20) ? 1.1 : 1;
        return "color(" + QLatin1String(spaces[r.below(9)]) + u' ' + r.number(0, high, 4) + u' '
               + r.number(0, high, 4) + u' ' + r.number(0, high, 4) + alpha(r, false) + u')';
    }
    }
}

// A run's wall time and standard output; zero seconds marks a failed run.
struct Run
{
    double seconds = 0;
    QByteArray out;
};

// Runs the command to its end with the file as its standard input. The clock starts before the
// process does, so launching and loading count.
Run timed(const QString &command, const QStringList &arguments, const QString &input)
{
    QProcess process;
    process.setStandardInputFile(input);
    process.setStandardErrorFile(QProcess::nullDevice());
    QElapsedTimer timer;
    timer.start();
    process.start(command, arguments);
    if (!process.waitForStarted())
        return {};
    Run run;
    // Waits without a time limit until output arrives or the process ends, and collects the output
    // as it comes.
    while (process.state() != QProcess::NotRunning) {
        process.waitForReadyRead(-1);
        run.out += process.readAllStandardOutput();
    }
    // Takes what arrived between the last read in the loop and the exit.
    run.out += process.readAllStandardOutput();
    run.seconds = timer.nsecsElapsed() / 1e9;
    if (process.exitStatus() != QProcess::NormalExit)
        run.seconds = 0;
    return run;
}

// How many colors both made the same bytes of: every tenth line is the hex form.
double agreement(const QByteArray &ours, const QByteArray &theirs)
{
    // A final newline leaves an empty last piece, which the loop's bound skips: two colors make 20
    // lines and 21 pieces, and only 0 and 10 are compared. The result is a share from 0 to 1, over
    // the shorter output.
    const QList<QByteArray> a = ours.split('\n');
    const QList<QByteArray> b = theirs.split('\n');
    qsizetype same = 0;
    qsizetype colors = 0;
    for (qsizetype i = 0; i + 1 < std::min(a.size(), b.size()); i += 10, ++colors)
        same += a[i] == b[i];
    return colors ? double(same) / double(colors) : 0;
}

void cssColors(benchmark::State &state)
{
    const int count = int(state.range(0));
    if (!QFile::exists(colorjsFolder + "/node_modules/colorjs.io/package.json")) {
        state.SkipWithError("colorjs.io is not installed: run scripts/bench");
        return;
    }
    // The script must stand beside node_modules for its import to find colorjs.io.
    const QString script = colorjsFolder + "/colorjs_reference.mjs";
    // QFile::copy() does not overwrite, so without this a script left by an earlier run would be
    // used again.
    QFile::remove(script);
    QFile::copy(referenceScript, script);

    QTemporaryDir folder;
    const QString input = folder.filePath("colors.txt");
    {
        // The fixed seed gives both programs and repeated runs the same list. The file closes at
        // the end of this block, which flushes it before a program reads it.
        Random random(20);
        QByteArray text;
        for (int i = 0; i < count; ++i)
            text += randomColor(random).toUtf8() + '\n';
        QFile file(input);
        if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size()) {
            state.SkipWithError("cannot write the colors");
            return;
        }
    }

    double ours = 0;
    double theirs = 0;
    double same = 0;
    for (auto _ : state) {
        const Run tintwell = timed(program, {"--format", "all", "-"}, input);
        const Run colorjs = timed("node", {script}, input);
        if (tintwell.seconds == 0 || colorjs.seconds == 0) {
            state.SkipWithError("a run failed");
            return;
        }
        ours += tintwell.seconds;
        theirs += colorjs.seconds;
        // Overwritten each time, not summed: the input never changes, so the last iteration's
        // share is reported.
        same = agreement(tintwell.out, colorjs.out);
        // The benchmark's own time is the sum of both programs; the counters below separate them.
        state.SetIterationTime(tintwell.seconds + colorjs.seconds);
    }
    const double runs = double(state.iterations());
    // For example, 1.5 seconds over 3 runs of 10000 colors are 50 microseconds per color.
    state.counters["tintwell_us_per_color"] = ours / runs / count * 1e6;
    state.counters["colorjs_us_per_color"] = theirs / runs / count * 1e6;
    // Above 1 when tintwell is the faster one.
    state.counters["ratio"] = theirs / ours;
    state.counters["same_bytes"] = same;
}
// Start-up weighs ten times less per color at the larger size, so comparing the two sizes shows
// its part.
BENCHMARK(cssColors)->Arg(10000)->Arg(100000)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
