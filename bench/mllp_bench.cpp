// Small messages sent and acknowledged one at a time over one loopback connection: the MLLP
// sender in this process against `segvane-mllp listen` (which writes each message to /dev/null
// before it answers), and as the baseline the same exchange between python3-hl7's MLLPClient and
// its asyncio server, each in a process of its own. Both sides of both pairs run as two
// processes, and the time of an exchange includes connecting.
//
// Counters: messages_per_second for each (the target is at least 10,000 for ours), and
// speedup = our rate / python3-hl7's rate (the target is at least 5).
//
// Then the programs alone, black box: `segvane-mllp send` of a file of small messages to
// `segvane-mllp listen --out FILE`, two processes, one message at a time:
//   BM_Programs_NoSync        with --no-sync; speedup = its rate / python3-hl7's (target >= 5)
//   BM_Fdatasync_PerMessage   the baseline for syncing: a small append and one fdatasync per
//                             message, in this process, on the same disk
//   BM_Programs_Sync          every message on disk before its AA; of_fdatasync = its rate /
//                             the fdatasync baseline's (target >= 0.8)
//   BM_Programs_Sync_Eight    eight senders at once; group_commit = their rate / one synced
//                             sender's (target >= 3)

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>
#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QThread>

#include <chrono>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bench_support.h"
#include "mllp/mllp_ack.h"
#include "mllp_sender.h"

namespace {

using segvane::bench::Quick;

int OurMessages() {
    return Quick() ? 2000 : 50000;
}
int PythonMessages() {
    return Quick() ? 500 : 10000;
}

// The message python3-hl7's client sends in the baseline (tests/net/python/hl7_client.py).
std::string SmallMessage(int i) {
    const std::string id = std::to_string(i);
    return "MSH|^~\\&|PYSEND|PYFAC|SEGVANE|TEST|20240101120000||ADT^A01|PY" + id +
           "|P|2.5\rPID|1||" + id + "^^^HOSP^MR||DOE^JANE||19700101|F\r";
}

// The rates measured so far, for the ratios of those that follow.
double& Rate(const char* which) {
    static std::map<std::string, double> rates;
    return rates[which];
}

double& PythonRate() {
    static double rate = 0;
    return rate;
}

// Starts a listening program and reads the port it tells (the first number after "listening
// on ...:" or alone on a line); 0 when it told none within 10 s. Its output goes to a file, so
// that nothing here has to keep reading it.
quint16 StartListening(QProcess& process, const QString& program, const QStringList& arguments) {
    QTemporaryFile output;
    if (!output.open()) return 0;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.setStandardOutputFile(output.fileName());
    process.start(program, arguments);
    static const QRegularExpression port(QStringLiteral("(?:listening on .*:|^)(\\d+)\\n"));
    for (int waited = 0; waited < 10000 && process.state() != QProcess::NotRunning; waited += 10) {
        const QRegularExpressionMatch match = port.match(QString::fromUtf8(output.readAll()));
        if (match.hasMatch()) return match.captured(1).toUShort();
        output.seek(0);
        QThread::msleep(10);
    }
    return 0;
}

void Stop(QProcess& process) {
    process.kill();
    process.waitForFinished(5000);
}

void BM_Python_ClientAndServer(benchmark::State& state) {
    const QString python = QStringLiteral("/usr/bin/python3");
    const QString scripts = QStringLiteral(SEGVANE_SOURCE_DIR "/tests/net/python/");
    QProcess server;
    const quint16 port = StartListening(server, python, {scripts + "hl7_server.py"});
    if (port == 0) {
        state.SkipWithError("the python3-hl7 server did not start");
        return;
    }
    double total = 0;
    for (auto _ : state) {
        QProcess client;
        client.start(python, {scripts + "hl7_client.py", "127.0.0.1", QString::number(port),
                              QString::number(PythonMessages()), "--quiet"});
        bool ok = false;
        const double seconds = client.waitForFinished(300000)
                                   ? client.readAllStandardOutput().trimmed().toDouble(&ok)
                                   : 0;
        if (!ok || client.exitCode() != 0) {
            state.SkipWithError("the python3-hl7 client failed");
            break;
        }
        state.SetIterationTime(seconds);
        total += seconds;
    }
    Stop(server);
    const double messages = static_cast<double>(state.iterations()) * PythonMessages();
    state.SetItemsProcessed(static_cast<int64_t>(messages));
    if (total > 0) PythonRate() = messages / total;
    Rate("python") = PythonRate();
    state.counters["messages_per_second"] = PythonRate();
}

void BM_Segvane_SendAndListen(benchmark::State& state) {
    QProcess listen;
    const quint16 port = StartListening(listen, QStringLiteral(SEGVANE_MLLP_PROGRAM),
                                        {"listen", "0", "--out", "/dev/null"});
    if (port == 0) {
        state.SkipWithError("segvane-mllp listen did not start");
        return;
    }
    std::vector<std::string> messages;
    for (int i = 0; i < OurMessages(); ++i) messages.push_back(SmallMessage(i));
    double total = 0;
    for (auto _ : state) {
        state.PauseTiming();
        segvane::net::MllpSender sender;
        QEventLoop loop;
        int accepted = 0;
        QObject::connect(&sender, &segvane::net::MllpSender::answered,
                         [&](int, const QByteArray& answer) {
                             const auto ack = segvane::core::ReadAckFields(
                                 std::string_view(answer.constData(), answer.size()));
                             accepted += ack.code == "AA";
                         });
        QObject::connect(&sender, &segvane::net::MllpSender::finished, &loop, &QEventLoop::quit);
        QObject::connect(&sender, &segvane::net::MllpSender::failed, &loop, &QEventLoop::quit);
        QObject::connect(&sender, &segvane::net::MllpSender::connectFailed, &loop,
                         &QEventLoop::quit);
        std::vector<std::string> batch = messages;
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        sender.start("127.0.0.1", port, std::move(batch), {}, std::chrono::seconds(10));
        loop.exec();
        const std::chrono::duration<double> seconds = std::chrono::steady_clock::now() - start;
        if (accepted != OurMessages()) {
            state.SkipWithError("not every message was accepted");
            break;
        }
        state.SetIterationTime(seconds.count());
        total += seconds.count();
    }
    Stop(listen);
    const double sent = static_cast<double>(state.iterations()) * OurMessages();
    state.SetItemsProcessed(static_cast<int64_t>(sent));
    const double rate = total > 0 ? sent / total : 0;
    state.counters["messages_per_second"] = rate;
    if (PythonRate() > 0) state.counters["speedup"] = rate / PythonRate();
}

int BlackBoxMessages() {
    return Quick() ? 2000 : 20000;
}
int SyncedMessages() {
    return Quick() ? 100 : 1000;
}

// The folder of the out files and of the fdatasync baseline.
const QTemporaryDir& Folder() {
    static const QTemporaryDir folder(QDir::currentPath() + "/mllp_bench_XXXXXX");
    return folder;
}

// A file of `count` small messages to send; its path.
QString MessageFile(int count) {
    const QString path = Folder().filePath(QStringLiteral("send-%1.hl7").arg(count));
    if (!QFile::exists(path)) {
        std::ofstream out(path.toStdString(), std::ios::binary);
        for (int i = 0; i < count; ++i) out << SmallMessage(i);
    }
    return path;
}

// Runs `senders` send programs at once, each with `count` messages, against one listener with
// the given options; the messages per second of all together, 0 when any failed.
double SendThroughPrograms(const QStringList& listenOptions, int senders, int count) {
    static int run = 0;
    const QString out = Folder().filePath(QStringLiteral("out-%1.hl7").arg(++run));
    QProcess listen;
    const quint16 port = StartListening(listen, QStringLiteral(SEGVANE_MLLP_PROGRAM),
                                        QStringList{"listen", "0", "--out", out} + listenOptions);
    if (port == 0) return 0;
    const QString file = MessageFile(count);
    std::vector<std::unique_ptr<QProcess>> sends;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < senders; ++i) {
        sends.push_back(std::make_unique<QProcess>());
        sends.back()->setStandardOutputFile(QProcess::nullDevice());
        sends.back()->start(QStringLiteral(SEGVANE_MLLP_PROGRAM),
                            {"send", QStringLiteral("127.0.0.1:%1").arg(port), file});
    }
    bool ok = true;
    for (auto& send : sends) {
        ok = send->waitForFinished(600000) && send->exitCode() == 0 && ok;
    }
    const std::chrono::duration<double> seconds = std::chrono::steady_clock::now() - start;
    Stop(listen);
    return ok ? senders * count / seconds.count() : 0;
}

void ProgramsBenchmark(benchmark::State& state, const QStringList& options, int senders, int count,
                       const char* name, const char* ratio, const char* baseline) {
    double rate = 0;
    for (auto _ : state) {
        rate = SendThroughPrograms(options, senders, count);
        if (rate == 0) {
            state.SkipWithError("a send program failed");
            return;
        }
        state.SetIterationTime(senders * count / rate);
    }
    Rate(name) = rate;
    state.counters["messages_per_second"] = rate;
    if (Rate(baseline) > 0) state.counters[ratio] = rate / Rate(baseline);
}

void BM_Programs_NoSync(benchmark::State& state) {
    ProgramsBenchmark(state, {"--no-sync"}, 1, BlackBoxMessages(), "nosync", "speedup", "python");
}

void BM_Fdatasync_PerMessage(benchmark::State& state) {
    const std::string path = Folder().filePath("fdatasync.bin").toStdString();
    const int file = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    const std::string message = SmallMessage(0);
    double rate = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < SyncedMessages(); ++i) {
            if (::write(file, message.data(), message.size()) < 0 || ::fdatasync(file) != 0) {
                state.SkipWithError("the baseline's write or fdatasync failed");
                break;
            }
        }
        const std::chrono::duration<double> seconds = std::chrono::steady_clock::now() - start;
        state.SetIterationTime(seconds.count());
        rate = SyncedMessages() / seconds.count();
    }
    ::close(file);
    Rate("fdatasync") = rate;
    state.counters["messages_per_second"] = rate;
}

void BM_Programs_Sync(benchmark::State& state) {
    ProgramsBenchmark(state, {}, 1, SyncedMessages(), "sync", "of_fdatasync", "fdatasync");
}

void BM_Programs_Sync_Eight(benchmark::State& state) {
    ProgramsBenchmark(state, {}, 8, SyncedMessages(), "sync8", "group_commit", "sync");
}

}  // namespace

BENCHMARK(BM_Python_ClientAndServer)
    ->UseManualTime()
    ->Iterations(Quick() ? 1 : 3)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Segvane_SendAndListen)
    ->UseManualTime()
    ->Iterations(Quick() ? 1 : 3)
    ->Unit(benchmark::kMillisecond);

BENCHMARK(BM_Programs_NoSync)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Fdatasync_PerMessage)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Programs_Sync)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Programs_Sync_Eight)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    return segvane::bench::RunBenchmarks(argc, argv);
}
