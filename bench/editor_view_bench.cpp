// The message editor against QPlainTextEdit, in the same run: loading a batch file of about
// 90-byte segments until the view has painted once, the memory that takes, and one typed
// character (with its repaint) in the middle of a huge segment, also of UTF-8 text (mixed ASCII,
// 2- and 3-byte characters), where the editor's keystroke is also set against the same keystroke
// in the same bytes read as Windows-1252. The editor's benchmarks run after QPlainTextEdit's and
// report the ratios as counters:
//   speedup    QPlainTextEdit's time / the editor's time
//   of_cp1252  the UTF-8 keystroke's time / the Windows-1252 one's
//   rss_ratio  resident memory added by loading / bytes of text loaded
//   read_share the part of the editor's load spent in core::ReadMessageFile (the rest is the
//              widget's own: scroll ranges and the first paint)
// Times are the process's CPU time, so that other work on a shared machine stays out of them.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <memory>
#include <string>

#include "bench_support.h"
#include "editor/message_editor.h"
#include "io/message_file_io.h"

namespace {

using segvane::bench::BatchSegments;
using segvane::bench::CpuSeconds;
using segvane::bench::HugeSegmentBytes;
using segvane::bench::Quick;
using segvane::bench::ResidentBytes;
using segvane::bench::TimeCpu;

constexpr QSize kWindowSize(800, 600);

// A batch file: every tenth segment an MSH, the others OBX segments, each 89 bytes and a CR.
std::string BatchText(std::size_t segments) {
    std::string text;
    text.reserve(segments * 90);
    for (std::size_t i = 0; i < segments; ++i) {
        std::string segment = i % 10 == 0
                                  ? "MSH|^~\\&|LAB|HOSP|EHR|HOSP|20261211020000||ORU^R01|" +
                                        std::to_string(i) + "|P|2.3"
                                  : "OBX|" + std::to_string(i % 10) + "|ST|1234-5^GLUCOSE^LN||" +
                                        std::to_string(i) + "|mg/dL|70-110|N|||F|";
        segment.resize(89, 'X');
        text += segment;
        text += '\r';
    }
    return text;
}

// The batch file on disk, written at first use and removed at exit.
std::string BatchPath() {
    static const segvane::bench::ScratchFile file(
        "segvane_bench", [](std::ofstream& out) { out << BatchText(BatchSegments()); });
    return file.path();
}

double TextBytes() {
    return static_cast<double>(BatchSegments() * 90);
}

// The mean time of the QPlainTextEdit runs, for the editor's ratios.
double& PlainLoadSeconds() {
    static double seconds = 0;
    return seconds;
}
double& PlainTypeSeconds() {
    static double seconds = 0;
    return seconds;
}

void TypeCharacter(QWidget* target) {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
    QApplication::sendEvent(target, &press);
    QApplication::sendEvent(target, &release);
}

template <typename Widget>
std::unique_ptr<Widget> Shown() {
    auto widget = std::make_unique<Widget>();
    widget->resize(kWindowSize);
    widget->show();
    QApplication::processEvents();
    return widget;
}

// QPlainTextEdit set up as the message view is: no word wrap.
std::unique_ptr<QPlainTextEdit> ShownPlainTextEdit() {
    auto edit = Shown<QPlainTextEdit>();
    edit->setLineWrapMode(QPlainTextEdit::NoWrap);
    return edit;
}

void BM_Load_QPlainTextEdit(benchmark::State& state) {
    // The same text, one segment a paragraph.
    const QString text = QString::fromLatin1(BatchText(BatchSegments()))
                             .replace(QLatin1Char('\r'), QLatin1Char('\n'));
    double total = 0;
    double rss = 0;
    for (auto _ : state) {
        auto edit = ShownPlainTextEdit();
        const double before = ResidentBytes();
        total += TimeCpu(state, [&] {
            edit->setPlainText(text);
            edit->viewport()->repaint();
        });
        rss = ResidentBytes() - before;
    }
    PlainLoadSeconds() = total / static_cast<double>(state.iterations());
    state.counters["rss_ratio"] = rss / TextBytes();
}

void BM_Load_MessageEditor(benchmark::State& state) {
    const std::string path = BatchPath();
    double total = 0;
    double read = 0;
    double rss = 0;
    for (auto _ : state) {
        auto editor = Shown<segvane::editor::MessageEditor>();
        const double before = ResidentBytes();
        const double start = CpuSeconds();
        segvane::core::MessageView view;
        const auto result = segvane::core::ReadMessageFile(path, view);
        read += CpuSeconds() - start;
        editor->setView(std::move(view));
        editor->viewport()->repaint();
        const double seconds = CpuSeconds() - start;
        rss = ResidentBytes() - before;
        if (!result.ok() ||
            editor->view().LineCount() != static_cast<std::int64_t>(BatchSegments())) {
            state.SkipWithError("the batch file did not load");
        }
        state.SetIterationTime(seconds);
        total += seconds;
    }
    state.counters["rss_ratio"] = rss / TextBytes();
    state.counters["read_share"] = read / total;
    if (PlainLoadSeconds() > 0) {
        state.counters["speedup"] =
            PlainLoadSeconds() / (total / static_cast<double>(state.iterations()));
    }
}

std::string HugeSegment() {
    std::string segment = "OBX|1|ED|PDF^Report||^application^pdf^Base64^";
    segment.resize(HugeSegmentBytes(), 'Q');
    return segment;
}

void BM_Type_QPlainTextEdit(benchmark::State& state) {
    auto edit = ShownPlainTextEdit();
    const std::string segment = HugeSegment();
    edit->setPlainText(QString::fromLatin1(segment));
    QTextCursor cursor = edit->textCursor();
    cursor.setPosition(static_cast<int>(segment.size() / 2));
    edit->setTextCursor(cursor);
    edit->viewport()->repaint();
    double total = 0;
    for (auto _ : state) {
        total += TimeCpu(state, [&] {
            TypeCharacter(edit.get());
            edit->viewport()->repaint();
        });
    }
    PlainTypeSeconds() = total / static_cast<double>(state.iterations());
}

void BM_Type_MessageEditor(benchmark::State& state) {
    auto editor = Shown<segvane::editor::MessageEditor>();
    const std::string segment = HugeSegment();
    editor->setLines({segment});
    editor->setSelStart(static_cast<std::int64_t>(segment.size() / 2));
    editor->viewport()->repaint();
    double total = 0;
    for (auto _ : state) {
        total += TimeCpu(state, [&] {
            TypeCharacter(editor.get());
            editor->viewport()->repaint();
        });
    }
    if (editor->view().LineLength(0) !=
        static_cast<std::int64_t>(segment.size() + state.iterations())) {
        state.SkipWithError("the typed characters did not reach the view");
    }
    if (PlainTypeSeconds() > 0) {
        state.counters["speedup"] =
            PlainTypeSeconds() / (total / static_cast<double>(state.iterations()));
    }
}

// UTF-8 text of a huge segment: ASCII, 2-byte (Latin, Cyrillic) and 3-byte (CJK) characters.
std::string HugeUtf8Segment() {
    std::string segment = "OBX|1|TX|||";
    const std::string words =
        "Zo\xC3\xAB Schr\xC3\xB6"
        "der, \xD0\x96\xD0\xB0\xD0\xBD\xD0\xBD\xD0\xB0 "
        "\xD0\x98\xD0\xB2\xD0\xB0\xD0\xBD\xD0\xBE\xD0\xB2\xD0\xB0, "
        "\xE5\xB1\xB1\xE7\x94\xB0\xE5\xA4\xAA\xE9\x83\x8E; ";
    while (segment.size() < HugeSegmentBytes()) segment += words;
    return segment;
}

void TypeUmlaut(QWidget* target) {
    const QString o = QString::fromUtf8("\u00F6");
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Odiaeresis, Qt::NoModifier, o);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Odiaeresis, Qt::NoModifier, o);
    QApplication::sendEvent(target, &press);
    QApplication::sendEvent(target, &release);
}

double& PlainTypeUtf8Seconds() {
    static double seconds = 0;
    return seconds;
}
double& EditorTypeCp1252Seconds() {
    static double seconds = 0;
    return seconds;
}

void BM_TypeUtf8_QPlainTextEdit(benchmark::State& state) {
    auto edit = ShownPlainTextEdit();
    const QString text = QString::fromUtf8(HugeUtf8Segment());
    edit->setPlainText(text);
    QTextCursor cursor = edit->textCursor();
    cursor.setPosition(static_cast<int>(text.size() / 2));
    edit->setTextCursor(cursor);
    edit->viewport()->repaint();
    double total = 0;
    for (auto _ : state) {
        total += TimeCpu(state, [&] {
            TypeUmlaut(edit.get());
            edit->viewport()->repaint();
        });
    }
    PlainTypeUtf8Seconds() = total / static_cast<double>(state.iterations());
}

// "ö" typed in the middle of the UTF-8 segment, its bytes read in the given encoding.
void BM_TypeUtf8_MessageEditor(benchmark::State& state, segvane::core::TextEncoding encoding) {
    auto editor = Shown<segvane::editor::MessageEditor>();
    const std::string segment = HugeUtf8Segment();
    editor->setLines({segment});
    editor->setEncoding(encoding);
    editor->setSelStart(
        editor->view().CharacterStart(static_cast<std::int64_t>(segment.size() / 2)));
    editor->viewport()->repaint();
    double total = 0;
    for (auto _ : state) {
        total += TimeCpu(state, [&] {
            TypeUmlaut(editor.get());
            editor->viewport()->repaint();
        });
    }
    const std::int64_t typed = encoding == segvane::core::TextEncoding::Utf8 ? 2 : 1;
    if (editor->view().LineLength(0) !=
        static_cast<std::int64_t>(segment.size()) + typed * state.iterations()) {
        state.SkipWithError("the typed characters did not reach the view");
    }
    const double mean = total / static_cast<double>(state.iterations());
    if (encoding == segvane::core::TextEncoding::Windows1252) {
        EditorTypeCp1252Seconds() = mean;
        return;
    }
    if (PlainTypeUtf8Seconds() > 0) state.counters["speedup"] = PlainTypeUtf8Seconds() / mean;
    if (EditorTypeCp1252Seconds() > 0) {
        state.counters["of_cp1252"] = mean / EditorTypeCp1252Seconds();
    }
}

// QPlainTextEdit takes seconds for each of these, so its runs are few.
BENCHMARK(BM_Load_QPlainTextEdit)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Load_MessageEditor)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Type_QPlainTextEdit)
    ->UseManualTime()
    ->Iterations(Quick() ? 1 : 3)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Type_MessageEditor)->UseManualTime()->Iterations(200)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TypeUtf8_QPlainTextEdit)
    ->UseManualTime()
    ->Iterations(Quick() ? 1 : 3)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_TypeUtf8_MessageEditor, Windows1252, segvane::core::TextEncoding::Windows1252)
    ->UseManualTime()
    ->Iterations(200)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_TypeUtf8_MessageEditor, Utf8, segvane::core::TextEncoding::Utf8)
    ->UseManualTime()
    ->Iterations(200)
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    return segvane::bench::RunBenchmarks(argc, argv);
}
