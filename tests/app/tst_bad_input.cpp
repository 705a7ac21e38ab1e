// The main window given files that are unusual, hostile or huge, and save targets that fail: each
// gets a clear status bar message or none, and no byte is lost or changed on the way.

#include <sys/resource.h>
#include <sys/stat.h>
#include <QDir>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>
#include <algorithm>
#include <csignal>
#include <random>

#include "form_test_support.h"
#include "segvane_application.h"

using namespace segvane::test;

Q_DECLARE_METATYPE(QList<QByteArray>)

namespace {

const QByteArray kCrFile = "A|1\rB|2\rC|3\r";

// Lines given as runs of equal lines.
QList<QByteArray> RunsOfLines(std::initializer_list<std::pair<QByteArray, int>> runs) {
    QList<QByteArray> lines;
    for (const auto& [line, times] : runs) {
        for (int i = 0; i < times; ++i) lines.append(line);
    }
    return lines;
}

QByteArray EveryByteValue() {
    QByteArray bytes;
    for (int value = 0; value < 256; ++value) bytes.append(static_cast<char>(value));
    return bytes;
}

// Every byte value the same number of times, in a fixed random order: long enough to cross the
// read chunks and the 7999-byte pieces at many places.
QByteArray EveryByteValueShuffled(int times) {
    QByteArray bytes = EveryByteValue().repeated(times);
    std::mt19937 random(7);
    std::shuffle(bytes.begin(), bytes.end(), random);
    return bytes;
}

void Edit(TForm1& form) {
    QTest::keyClick(form.Memo1(), Qt::Key_Home, Qt::ControlModifier);
    QTest::keyClicks(form.Memo1(), QStringLiteral("ZZZ"));
}

}  // namespace

class TestBadInput : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;

    // A save that fails offers another file: the answer is Cancel.
    static void SaveThroughMenu(TForm1& form) {
        AnswerQuestions(form, {QMessageBox::Cancel});
        ChooseMenuItem(form, Qt::Key_F, Qt::Key_S);
    }

    static void ExpectSaveFailed(TForm1& form, const QString& path, const QString& reason) {
        QCOMPARE(StatusText(form),
                 QStringLiteral("Could not save %1: %2. The file was left as it was.")
                     .arg(path, reason));
    }

private slots:
    void startUpWithAnEmptyNameShowsNothingAndSaysSo() {
        auto form = StartForm({QString()});
        QCOMPARE(Caption(*form), QStringLiteral("Segvane - "));
        QCOMPARE(form->Memo1()->view().LineCount(), 0);
        QCOMPARE(StatusText(*form), QStringLiteral("Could not open: No file name given"));
    }

    void openWithoutReadPermissionDependsOnWhoReads() {
        const QString path = WriteFixture(dir_, "noread.hl7", kCrFile);
        QVERIFY(QFile::setPermissions(path, QFileDevice::Permissions()));
        // The superuser reads it all the same; anyone else is turned away.
        const bool readable = QFile(path).open(QIODevice::ReadOnly);
        auto form = OpenThroughDialog(path);
        QCOMPARE(Caption(*form), QStringLiteral("Segvane - ") + path);
        if (readable) {
            QCOMPARE(form->Memo1()->view().LineCount(), 3);
            QVERIFY(StatusText(*form).isEmpty());
        } else {
            QCOMPARE(form->Memo1()->view().LineCount(), 0);
            QCOMPARE(StatusText(*form),
                     QStringLiteral("Could not open %1: Permission denied").arg(path));
        }
    }

    // Every byte is kept (NULs and bytes that look like markers too) and Save gives the file back.
    void binaryFileKeepsEveryByte_data() {
        QTest::addColumn<QByteArray>("file");
        QTest::newRow("every byte value once") << EveryByteValue();
        QTest::newRow("every byte value, shuffled, 1000 times") << EveryByteValueShuffled(1000);
    }
    void binaryFileKeepsEveryByte() {
        QFETCH(QByteArray, file);
        const QString path = WriteFixture(dir_, "binary.bin", file);
        auto form = OpenThroughDialog(path);
        QVERIFY(StatusText(*form).isEmpty());
        QCOMPARE(Lines(*form).join(), file);
        SaveThroughMenu(*form);
        QCOMPARE(ReadBytes(path), file);
        QCOMPARE(StatusText(*form), QStringLiteral("Saved ") + path);
    }

    void fiftyMegabyteLineComesBackWhole() {
        QByteArray file = "OBX|1|ED|PDF|";
        file += QByteArray("JVBERi0xLjQKJcfsj6IKNSAwIG9iago8PC9MZW5ndGggNiAwIFIvRmlsdGVy")
                    .repeated(50 * 1024 * 1024 / 60);
        file += "|F";
        const QString path = WriteFixture(dir_, "huge.hl7", file);
        auto form = OpenThroughDialog(path);
        QVERIFY(StatusText(*form).isEmpty());
        const segvane::core::MessageView& view = form->Memo1()->view();
        QCOMPARE(view.LineCount(), 1);
        QVERIFY(view.Line(0) ==
                std::string_view(file.constData(), static_cast<std::size_t>(file.size())));
        SaveThroughMenu(*form);
        QVERIFY(ReadBytes(path) == file);
        QCOMPARE(StatusText(*form), QStringLiteral("Saved ") + path);
    }

    // A terminator is split off only with at least three bytes after its first byte, and a read
    // ends after each LF; what the rules leave over stays together on the last line.
    void fileOfOnlyTerminators_data() {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QList<QByteArray>>("lines");
        QTest::newRow("CR LF x 4") << QByteArray("\r\n").repeated(4) << RunsOfLines({{"\r\n", 4}});
        QTest::newRow("CR LF x 50000")
            << QByteArray("\r\n").repeated(50000) << RunsOfLines({{"\r\n", 50000}});
        QTest::newRow("CR x 2") << QByteArray("\r").repeated(2) << RunsOfLines({{"\r\r", 1}});
        QTest::newRow("CR x 5") << QByteArray("\r").repeated(5)
                                << RunsOfLines({{"\r", 2}, {"\r\r\r", 1}});
        QTest::newRow("CR x 50000")
            << QByteArray("\r").repeated(50000) << RunsOfLines({{"\r", 49997}, {"\r\r\r", 1}});
        QTest::newRow("LF x 4") << QByteArray("\n").repeated(4)
                                << RunsOfLines({{"\n", 1}, {"\n\n\n", 1}});
        QTest::newRow("LF CR x 3")
            << QByteArray("\n\r").repeated(3) << RunsOfLines({{"\n\r\n", 1}, {"\r\n\r", 1}});
        QTest::newRow("one CR") << QByteArray("\r") << RunsOfLines({{"\r", 1}});
    }
    void fileOfOnlyTerminators() {
        QFETCH(QByteArray, file);
        QFETCH(QList<QByteArray>, lines);
        const QString path = WriteFixture(dir_, "terminators.hl7", file);
        auto form = OpenThroughDialog(path);
        QVERIFY(StatusText(*form).isEmpty());
        QCOMPARE(Lines(*form), lines);
        SaveThroughMenu(*form);
        QCOMPARE(ReadBytes(path), file);
    }

    // The link stays a link and the file it finally names gets the bytes, also when that file
    // was deleted after opening.
    void saveOverASymbolicLinkWritesItsTarget_data() {
        QTest::addColumn<QString>("linkTo");  // what link.hl7 holds; {} is the folder's path
        QTest::addColumn<bool>("targetDeleted");
        QTest::newRow("relative") << QStringLiteral("data/target.hl7") << false;
        QTest::newRow("absolute") << QStringLiteral("{}/data/target.hl7") << false;
        QTest::newRow("to a link") << QStringLiteral("inner.hl7") << false;
        QTest::newRow("dangling at save") << QStringLiteral("data/target.hl7") << true;
    }
    void saveOverASymbolicLinkWritesItsTarget() {
        QFETCH(QString, linkTo);
        QFETCH(bool, targetDeleted);
        const QTemporaryDir folder;
        QVERIFY(QDir(folder.path()).mkpath(QStringLiteral("data")));
        const QString target = folder.filePath(QStringLiteral("data/target.hl7"));
        WriteBytes(target, kCrFile);
        QVERIFY(QFile::link(QStringLiteral("data/target.hl7"),
                            folder.filePath(QStringLiteral("inner.hl7"))));
        const QString link = folder.filePath(QStringLiteral("link.hl7"));
        QVERIFY(QFile::link(linkTo.replace(QStringLiteral("{}"), folder.path()), link));
        auto form = OpenThroughDialog(link);
        QCOMPARE(Lines(*form).size(), 3);
        if (targetDeleted) QVERIFY(QFile::remove(target));
        Edit(*form);
        SaveThroughMenu(*form);
        QCOMPARE(StatusText(*form), QStringLiteral("Saved ") + link);
        QCOMPARE(QFile::symLinkTarget(link), QDir(folder.path()).absoluteFilePath(linkTo));
        QCOMPARE(ReadBytes(target), "ZZZ" + kCrFile);
        QCOMPARE(
            QDir(folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
            (QStringList{QStringLiteral("data"), QStringLiteral("inner.hl7"),
                         QStringLiteral("link.hl7")}));
        QCOMPARE(
            QDir(folder.filePath(QStringLiteral("data"))).entryList(QDir::Files | QDir::Hidden),
            QStringList{QStringLiteral("target.hl7")});
    }

    // Targets that are no regular file: the full device and a FIFO (which would wait for a
    // reader if opened), chosen in the Open dialog or reached through a link that replaced the
    // loaded file. Nothing is written to them, and the link stays as it was.
    void saveToWhatIsNoRegularFileSaysItFailed_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("linkTo");
        const QString full = QStringLiteral("/dev/full");
        const QString fifo = dir_.filePath(QStringLiteral("save.fifo"));
        QVERIFY(QFile::exists(fifo) || ::mkfifo(QFile::encodeName(fifo).constData(), 0644) == 0);
        QTest::newRow("full device chosen in the dialog") << full << QString();
        QTest::newRow("FIFO chosen in the dialog") << fifo << QString();
        QTest::newRow("loaded file replaced by a link to the full device")
            << dir_.filePath(QStringLiteral("full.hl7")) << full;
        QTest::newRow("loaded file replaced by a link to a FIFO")
            << dir_.filePath(QStringLiteral("fifo.hl7")) << fifo;
    }
    void saveToWhatIsNoRegularFileSaysItFailed() {
        QFETCH(QString, path);
        QFETCH(QString, linkTo);
        if (!linkTo.isEmpty()) WriteBytes(path, kCrFile);
        auto form = OpenThroughDialog(path);
        if (!linkTo.isEmpty()) {
            QCOMPARE(Lines(*form).size(), 3);
            QVERIFY(QFile::remove(path));
            QVERIFY(QFile::link(linkTo, path));
        }
        Edit(*form);
        SaveThroughMenu(*form);
        if (linkTo.isEmpty()) {
            // What could not be loaded is never written over.
            QCOMPARE(StatusText(*form),
                     QStringLiteral("Nothing saved: %1 could not be read, so it is not written "
                                    "over.")
                         .arg(path));
        } else {
            ExpectSaveFailed(*form, path, QStringLiteral("Not a regular file"));
        }
        if (!linkTo.isEmpty()) QCOMPARE(QFileInfo(path).symLinkTarget(), linkTo);
        QCOMPARE(
            QDir(dir_.path()).entryList({QStringLiteral(".*.tmp")}, QDir::Files | QDir::Hidden),
            QStringList());
    }

    void saveThatRunsOutOfRoomLeavesTheFileIntact() {
        // A file size limit makes the system refuse the writes part way, as a full disk would.
        const QByteArray file = QByteArray("OBX|1|TX|").repeated(20000) + '\r';
        const QString path = WriteFixture(dir_, "room.hl7", file);
        auto form = OpenThroughDialog(path);
        Edit(*form);
        rlimit previous{};
        QCOMPARE(::getrlimit(RLIMIT_FSIZE, &previous), 0);
        const auto previousSignal = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limited = previous;
        limited.rlim_cur = 16 * 1024;
        QCOMPARE(::setrlimit(RLIMIT_FSIZE, &limited), 0);
        {
            const auto restore = qScopeGuard([&] {
                ::setrlimit(RLIMIT_FSIZE, &previous);
                std::signal(SIGXFSZ, previousSignal);
            });
            SaveThroughMenu(*form);
        }
        QVERIFY(ReadBytes(path) == file);
        ExpectSaveFailed(*form, path, QStringLiteral("File too large"));
        QCOMPARE(
            QDir(dir_.path()).entryList({QStringLiteral(".room.hl7*")}, QDir::Files | QDir::Hidden),
            QStringList());
        QCOMPARE(Lines(*form).first().left(12), QByteArray("ZZZOBX|1|TX|"));
    }
};

int main(int argc, char** argv) {
    segvane::app::SegvaneApplication app(argc, argv);
    TestBadInput test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_bad_input.moc"
