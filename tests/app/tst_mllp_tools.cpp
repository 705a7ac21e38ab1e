// Tools > Send and Tools > Listen on a window with a message editor, driven with real key and
// mouse events, against listeners and senders on loopback.
#include <QCheckBox>
#include <QDirIterator>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTableView>
#include <QTableWidget>
#include <QTcpServer>
#include <QTcpSocket>
#include <memory>

#include "form_test_support.h"
#include "io/message_appender.h"
#include "io/message_file.h"
#include "mllp/mllp_ack.h"
#include "mllp/mllp_framing.h"
#include "mllp_listen_dock.h"
#include "mllp_listener.h"
#include "mllp_send_dialog.h"
#include "mllp_sender.h"
#include "mllp_tools.h"
#include "scoped_environment.h"
#include "segvane_application.h"

using namespace segvane;
using segvane::test::ChooseMenuItem;
using segvane::test::Find;

namespace {

// Three messages between batch segments: A (lines 1-2), B (line 3), C (lines 4-5).
const std::string kText =
    "BHS|^~\\&\r\nMSH|^~\\&|S||R||||ADT^A01|A1|P|2.5\r\nPID|a\r\n"
    "MSH|^~\\&|S||R||||ADT^A08|B2|P|2.5\r\nMSH|^~\\&|S||R||||ORU^R01|C3|P|2.5\r\nOBX|1\r\nBTS|"
    "3\r\n";

// The access keys (the letters after '&', lower case) of the buttons, labels and menu bar titles
// shown in `window`.
QStringList AccessKeys(QWidget& window) {
    // Only visible widgets count, so the controls on screen right now are the ones checked. Texts
    // are gathered first and turned into keys in a second pass.
    QStringList texts;
    for (QWidget* widget : window.findChildren<QWidget*>()) {
        if (!widget->isVisible()) continue;
        if (auto* button = qobject_cast<QAbstractButton*>(widget)) texts << button->text();
        if (auto* label = qobject_cast<QLabel*>(widget)) texts << label->text();
        if (auto* bar = qobject_cast<QMenuBar*>(widget)) {
            // A menu bar draws its titles itself instead of as child buttons, so its titles are
            // read from its actions.
            for (QAction* action : bar->actions()) texts << action->text();
        }
    }
    QStringList keys;
    for (const QString& text : texts) {
        // Only the first '&' counts. "&File" gives amp 0 and key "f", and "Sta&rt" gives "r". A
        // text with no '&', or with '&' as its last character, adds no key.
        const qsizetype amp = text.indexOf(QLatin1Char('&'));
        if (amp >= 0 && amp + 1 < text.size()) keys << text.mid(amp + 1, 1).toLower();
    }
    return keys;
}

// removeDuplicates() returns how many entries it dropped, so the answer is true only when none
// were dropped. {"f","t","f"} drops 1 and gives false, and an empty list gives true. The list is
// taken by value, so the caller's list stays whole for the failure message.
bool AllDistinct(QStringList keys) {
    return keys.removeDuplicates() == 0;
}

}  // namespace

// Each test slot gets its own window from init(), so state left by one test, such as a listening
// dock or a remembered destination, does not reach the next.
class MllpToolsTest : public QObject {
    Q_OBJECT

private:
    // A window like the main one: File, Tools and Help menus, the editor in the middle.
    void makeWindow() {
        // Assigning a new window destroys the previous one, and with it the editor and MllpTools
        // parented to it. editor_ and tools_ are then reset below so they never point into the old
        // window.
        window_ = std::make_unique<QMainWindow>();
        window_->menuBar()->addMenu(QStringLiteral("&File"))->setObjectName("File1");
        // The menu is added between File and Help and handed to MllpTools, which fills it.
        // toolsMenuStandsBeforeHelp checks both the order and the items.
        QMenu* tools = window_->menuBar()->addMenu(QStringLiteral("&Tools"));
        window_->menuBar()->addMenu(QStringLiteral("&Help"))->setObjectName("Help1");
        editor_ = new editor::MessageEditor(window_.get());
        editor_->setLines(core::SplitMessageFile(kText));
        window_->setCentralWidget(editor_);
        // The callback below appends every message MllpTools opens, and the tests compare the
        // whole vector, so it must start empty.
        opened_.clear();
        tools_ = new MllpTools(window_.get(), editor_, tools,
                               [this](const std::string& bytes) { opened_.push_back(bytes); });
        window_->resize(900, 600);
        window_->show();
        window_->activateWindow();
        // Menus are driven by keys, which reach only the active window. A failure here is recorded
        // for the test being set up.
        QVERIFY(QTest::qWaitForWindowActive(window_.get()));
    }

    // Tools > Send, with the destination typed in.
    QWidget* openSendDialog(const QString& destination) {
        // Tools > Send is chosen through its access keys, as a user would.
        ChooseMenuItem(*window_, Qt::Key_T, Qt::Key_S);
        QWidget* dialog = tools_->sendDialog();
        if (!QTest::qWaitForWindowExposed(dialog)) return nullptr;
        // Selecting all first makes the typed text replace the whole field, including a
        // destination already in it.
        QLineEdit* to = Find<QComboBox>(*dialog, "MllpDestination")->lineEdit();
        to->selectAll();
        QTest::keyClicks(to, destination);
        return dialog;
    }

    // With no position given, QTest clicks the widget's centre.
    static void click(QWidget* widget) { QTest::mouseClick(widget, Qt::LeftButton); }
    // On the round indicator: a radio button takes clicks on its indicator and its text only.
    static void choose(QRadioButton* radio) {
        // x = 8 lands on the indicator at the left edge. The centre of a wide radio button can
        // fall past its text, where it takes no click.
        QTest::mouseClick(radio, Qt::LeftButton, {}, QPoint(8, radio->height() / 2));
        QVERIFY(radio->isChecked());
    }

    static QStringList row(QTableWidget* table, int r) {
        QStringList cells;
        // Returns the text of each column of row r, in column order.
        for (int c = 0; c < table->columnCount(); ++c) cells << table->item(r, c)->text();
        return cells;
    }

    // The data folder where the listener's spool files go by default: the test's own.
    QTemporaryDir data_;
    // This member must stay after data_: members are built in declaration order, and this one
    // reads data_'s path.
    core::ScopedEnvironment dataHome_{"XDG_DATA_HOME", data_.path().toLocal8Bit().constData()};
    // The window owns the editor and MllpTools through Qt parenting, and the two raw pointers
    // below only borrow them.
    std::unique_ptr<QMainWindow> window_;
    editor::MessageEditor* editor_ = nullptr;
    MllpTools* tools_ = nullptr;
    std::vector<std::string> opened_;

private slots:
    // Qt Test calls init() before every test slot.
    void init() { makeWindow(); }

    // Titles are compared with their '&', so the access keys are checked along with the order.
    void toolsMenuStandsBeforeHelp() {
        QStringList titles;
        for (QAction* action : window_->menuBar()->actions()) titles << action->text();
        QCOMPARE(titles, (QStringList{"&File", "&Tools", "&Help"}));
        QStringList items;
        for (QAction* action : tools_->menu()->actions()) items << action->objectName();
        QCOMPARE(items, (QStringList{"Send1", "Listen1"}));
    }

    // Each access key of the dialog belongs to one control, so that Alt and a letter reaches it
    // at the first press.
    void sendDialogHasDistinctAccessKeys() {
        // Port 1 is only typed in. Nothing is sent here, and the dialog's keys are read as it
        // first shows.
        QWidget* dialog = openSendDialog(QStringLiteral("127.0.0.1:1"));
        QVERIFY(dialog != nullptr);
        const QStringList keys = AccessKeys(*dialog);
        QVERIFY2(AllDistinct(keys), qPrintable(keys.join(QLatin1Char(' '))));
        // Alt+A goes from the focused widget. If another control shared the key, the first press
        // could land there instead of on All.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::AltModifier);
        QTRY_VERIFY(Find<QRadioButton>(*dialog, "MllpScopeAll")->isChecked());
    }

    void sendsTheCaretsMessageOrAllAndOpensAnAnswer() {
        std::vector<std::string> received;
        // Every message is accepted: the check passed to AnswerFrame always returns true, and the
        // listener answers with the resulting ack bytes.
        net::MllpListener listener([&](const std::string& message, const QString&) {
            received.push_back(message);
            return core::AnswerFrame(
                       message, [](std::string_view) { return true; }, core::NextAckStamp())
                .ack;
        });
        // Port 0 lets the system choose a free port, which port() then reports.
        QVERIFY(listener.listen(QHostAddress::LocalHost, 0));
        const QString to = QStringLiteral("127.0.0.1:%1").arg(listener.port());

        // The caret on B's line, by a click there.
        QTest::mouseClick(editor_->viewport(), Qt::LeftButton, {},
                          editor_->cellRect(editor_->view().LineStart(3) + 5).center());
        QWidget* dialog = openSendDialog(to);
        QVERIFY(dialog);
        auto* answers = Find<QTableWidget>(*dialog, "MllpAnswers");
        click(Find<QPushButton>(*dialog, "MllpSend"));
        QTRY_COMPARE(answers->rowCount(), 1);
        // Only B's single segment goes out, ending in CR. The editor's CR LF is not sent.
        QCOMPARE(received, std::vector<std::string>{"MSH|^~\\&|S||R||||ADT^A08|B2|P|2.5\r"});
        // The columns are the answer's number, the control id, the ack code and an empty last
        // cell.
        QCOMPARE(row(answers, 0), (QStringList{"1", "B2", "AA", ""}));
        QTRY_VERIFY(Find<QLabel>(*dialog, "MllpSendStatus")->text().contains("all accepted"));

        // All three; the destination is offered from the list of those used.
        choose(Find<QRadioButton>(*dialog, "MllpScopeAll"));
        click(Find<QPushButton>(*dialog, "MllpSend"));
        QTRY_COMPARE(answers->rowCount(), 3);
        // Four in all: B from the first send plus A, B and C now. The answer table holds only this
        // send's three rows.
        QCOMPARE(received.size(), 4u);
        QCOMPARE(row(answers, 2).mid(0, 3), (QStringList{"3", "C3", "AA"}));
        auto* destinations = Find<QComboBox>(*dialog, "MllpDestination");
        // The destination was used twice but is listed once.
        QCOMPARE(destinations->count(), 1);
        QCOMPARE(destinations->itemText(0), to);

        // A double click on an answer opens it.
        const QRect cell = answers->visualItemRect(answers->item(1, 1));
        // Through the window, as the system delivers a double click: press, release, press
        // and double click.
        QTest::mouseDClick(dialog->windowHandle(), Qt::LeftButton, {},
                           answers->viewport()->mapTo(dialog, cell.center()));
        // Row 1 of the three answers is B2's, so B2's ACK is the one opened.
        QCOMPARE(opened_.size(), 1u);
        QCOMPARE(core::ReadAckFields(opened_[0]).code, "AA");
        QVERIFY(opened_[0].find("|ACK^A08|") != std::string::npos);  // the answer to B2
        QVERIFY(opened_[0].find("\rMSA|AA|B2\r") != std::string::npos);
    }

    void failuresAreShownAndStopEndsAWait() {
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost, 0));
        // The port was just released, so nothing listens on it and the connection is refused.
        const quint16 refusedPort = closed.serverPort();
        closed.close();
        QWidget* dialog = openSendDialog(QStringLiteral("127.0.0.1:%1").arg(refusedPort));
        QVERIFY(dialog);
        auto* status = Find<QLabel>(*dialog, "MllpSendStatus");
        auto* send = Find<QPushButton>(*dialog, "MllpSend");
        // The status is compared at once, with no wait: no connection is tried when there is
        // nothing to send.
        click(send);  // the caret stands after the last message
        QCOMPARE(status->text(), QStringLiteral("There is no message to send there."));
        choose(Find<QRadioButton>(*dialog, "MllpScopeAll"));
        click(send);
        QTRY_VERIFY2(status->text().contains("Connection refused"), qPrintable(status->text()));
        // Send is enabled again after a failed run, so another attempt can follow.
        QVERIFY(send->isEnabled());

        // A peer that takes the connection and never answers: Stop ends the wait at once.
        QTcpServer silent;
        // The server accepts the connection but never reads or writes, so the sender waits for an
        // answer that does not come.
        QVERIFY(silent.listen(QHostAddress::LocalHost, 0));
        QLineEdit* to = Find<QComboBox>(*dialog, "MllpDestination")->lineEdit();
        to->selectAll();
        QTest::keyClicks(to, QStringLiteral("127.0.0.1:%1").arg(silent.serverPort()));
        click(send);
        // Depending on timing, the status may still say "Sending" or already count messages.
        // Either way Send stays disabled while a run is on.
        QTRY_VERIFY(status->text().startsWith("1 of") || status->text().startsWith("Sending"));
        QVERIFY(!send->isEnabled());
        click(Find<QPushButton>(*dialog, "MllpStop"));
        // Compared at once: Stop ends the wait and sets the status before the click returns.
        QCOMPARE(status->text(), QStringLiteral("Stopped after 0 answer(s)."));
        QVERIFY(send->isEnabled());

        // A peer that answers each message with an AA for another message first: those count
        // for none, and the status says so.
        QTcpServer twice;
        QVERIFY(twice.listen(QHostAddress::LocalHost, 0));
        // The decoder sits outside the handler so a frame split across readyRead calls is joined.
        // It is captured by reference and lives until this slot returns.
        core::MllpDecoder decoder;
        connect(&twice, &QTcpServer::newConnection, this, [&] {
            QTcpSocket* socket = twice.nextPendingConnection();
            // The socket is the context object, so the connection goes away with the socket.
            connect(socket, &QTcpSocket::readyRead, socket, [&, socket] {
                std::vector<std::string> frames;
                const QByteArray bytes = socket->readAll();
                decoder.Feed(std::string_view(bytes.constData(), bytes.size()), frames);
                for (const std::string& frame : frames) {
                    const core::HeaderFields header = core::ReadHeaderFields(frame);
                    // A copy with control id "other" gives an AA that matches no message sent.
                    core::HeaderFields other = header;
                    other.controlId = "other";
                    // For each message, the stray AA is written first and then the real one, both
                    // in one write.
                    socket->write(QByteArray::fromStdString(
                        core::MllpFrame(core::BuildAck(other, core::AckCode::Accept, "",
                                                       core::NextAckStamp())) +
                        core::MllpFrame(core::BuildAck(header, core::AckCode::Accept, "",
                                                       core::NextAckStamp()))));
                }
            });
        });
        to->selectAll();
        QTest::keyClicks(to, QStringLiteral("127.0.0.1:%1").arg(twice.serverPort()));
        click(send);
        // Three messages, each followed by one stray answer, give three answers that do not count.
        QTRY_VERIFY2(status->text().contains("3 message(s) sent, all accepted. 3 answer(s) for no "
                                             "message sent did not count."),
                     qPrintable(status->text()));

        to->selectAll();
        // Without a ":port" the destination is rejected before any connection, and the check runs
        // without waiting.
        QTest::keyClicks(to, QStringLiteral("nowhere"));
        click(send);
        QVERIFY(status->text().contains("HOST:PORT"));
    }

    void listenDockListsMessagesLiveOpensAndSavesThem() {
        ChooseMenuItem(*window_, Qt::Key_T, Qt::Key_L);
        MllpListenDock* dock = tools_->listenDock();
        QTRY_VERIFY(dock->isVisible());
        auto* port = Find<QSpinBox>(*dock, "MllpPort");
        port->setFocus();
        // Ctrl+A selects the spin box's text, so the typed "0" replaces it.
        QTest::keyClick(port, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(port, "0");  // any free port
        auto* startStop = Find<QPushButton>(*dock, "MllpStartStop");
        click(startStop);
        // Checked right after the click, so the dock starts listening within the click itself.
        QVERIFY(dock->listeningPort() != 0);
        auto* status = Find<QLabel>(*dock, "MllpListenStatus");
        QVERIFY(status->text().startsWith("Listening on 127.0.0.1:"));

        const std::vector<std::string> messages = {"MSH|^~\\&|X||Y||||ADT^A01|M1|P|2.5\rPID|1\r",
                                                   "PID|no header\r",
                                                   "MSH|^~\\&|X||Y||||ADT^A02|M\\F\\2|P|2.5"};
        net::MllpSender sender;
        QSignalSpy answered(&sender, &net::MllpSender::answered);
        QSignalSpy finished(&sender, &net::MllpSender::finished);
        // With a 5 second timeout, the wait below fails rather than hangs if no answer comes.
        sender.start("127.0.0.1", dock->listeningPort(), messages, {}, std::chrono::seconds(5));
        QVERIFY(finished.wait(5000));
        QStringList codes;
        // The second argument of answered carries the answer's bytes.
        for (const auto& answer : answered) {
            codes << QString::fromStdString(
                core::ReadAckFields(answer.at(1).toByteArray().toStdString()).code);
        }
        QCOMPARE(codes, (QStringList{"AA", "AR", "AA"}));
        auto* table = Find<QTableView>(*dock, "MllpReceivedTable");
        // Two rows, because the frame without MSH is rejected and not listed.
        QCOMPARE(table->model()->rowCount(), 2);
        QCOMPARE(table->model()->index(1, ReceivedMessagesModel::ControlId).data().toString(),
                 "M|2");
        QVERIFY(status->text().contains("1 frame(s) without MSH rejected"));

        // Scrolling first makes row 1's rectangle fall inside the viewport before the click.
        table->scrollTo(table->model()->index(1, 0));
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {},
                          table->visualRect(table->model()->index(1, 2)).center());
        click(Find<QPushButton>(*dock, "MllpOpenReceived"));
        // The bytes opened are exactly the third message as sent, with no CR added.
        QCOMPARE(opened_, std::vector<std::string>{messages[2]});

        // Each message taken was in the spool file, a new private one in the data folder,
        // before its AA.
        QDirIterator spools(data_.path(), {"received-*.hl7"}, QDir::Files,
                            QDirIterator::Subdirectories);
        QVERIFY(spools.hasNext());
        const QString spool = spools.next();
        QCOMPARE(dock->spoolPath(), spool);
        // The spool holds only the two accepted messages, joined as JoinMessages joins them.
        QCOMPARE(segvane::test::ReadBytes(spool).toStdString(),
                 core::JoinMessages({messages[0], messages[2]}));
        // 0x0077 covers Qt's group and other bits, 0x0070 and 0x0007, so the file grants nothing
        // beyond its owner.
        QCOMPARE(QFile::permissions(spool) & 0x0077, QFileDevice::Permissions());
        // Qt reports the owner's bits both as Owner and as User when the current user owns the
        // folder.
        QCOMPARE(QFile::permissions(QFileInfo(spool).path()),
                 QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadUser |
                     QFile::WriteUser | QFile::ExeUser);

        QTemporaryDir dir;
        const QString path = dir.filePath("received.hl7");
        // A function that returns the path replaces the file dialog, so Save writes there without
        // a modal window.
        dock->setSaveDialog([path](QWidget*) { return std::optional<QString>(path); });
        click(Find<QPushButton>(*dock, "MllpSaveReceived"));
        QCOMPARE(segvane::test::ReadBytes(path).toStdString(),
                 core::JoinMessages({messages[0], messages[2]}));

        click(startStop);
        // The count shown after Stop comes from the two listed messages, not from the rejected
        // frame.
        QTRY_COMPARE(status->text(), QStringLiteral("Stopped; 2 message(s) received"));
        QCOMPARE(dock->listeningPort(), 0);
        // Once stopped, the button reads Start again, with its access key r.
        QCOMPARE(startStop->text(), QStringLiteral("Sta&rt"));
    }

    // A message that cannot be written is answered AE and not listed: the sender knows to send
    // it again.
    void listenDockAnswersAeWhenTheSpoolCannotBeWritten() {
        ChooseMenuItem(*window_, Qt::Key_T, Qt::Key_L);
        MllpListenDock* dock = tools_->listenDock();
        QTRY_VERIFY(dock->isVisible());
        // setValue(0) asks for any free port, like typing "0" in the test above.
        Find<QSpinBox>(*dock, "MllpPort")->setValue(0);
        auto* spoolPath = Find<QLineEdit>(*dock, "MllpSpoolPath");
        spoolPath->setFocus();
        // Writes to /dev/full fail for lack of space, so each attempt to spool fails.
        QTest::keyClicks(spoolPath, "/dev/full");
        click(Find<QPushButton>(*dock, "MllpStartStop"));
        QVERIFY(dock->listeningPort() != 0);
        net::MllpSender sender;
        QSignalSpy answered(&sender, &net::MllpSender::answered);
        QSignalSpy finished(&sender, &net::MllpSender::finished);
        sender.start("127.0.0.1", dock->listeningPort(), {"MSH|^~\\&|X||Y||||ADT^A01|M1|P|2.5\r"},
                     {}, std::chrono::seconds(5));
        QVERIFY(finished.wait(5000));
        QCOMPARE(answered.size(), 1);
        // AE and not AA, since the message was never written.
        QCOMPARE(core::ReadAckFields(answered.at(0).at(1).toByteArray().toStdString()).code, "AE");
        QCOMPARE(Find<QTableView>(*dock, "MllpReceivedTable")->model()->rowCount(), 0);
        QVERIFY(Find<QLabel>(*dock, "MllpListenStatus")
                    ->text()
                    .endsWith("1 not written (answered AE)"));
        QVERIFY(Find<QLabel>(*dock, "MllpSpoolStatus")->text().startsWith("Cannot write"));
    }

    // In the main window: a received message opened in the editor belongs to no file, so Save
    // asks for a name instead of writing it over the file opened before.
    void mainWindowOpensAReceivedMessageApartFromItsFile() {
        QTemporaryDir dir;
        // A file on disk whose bytes must stay the same after Save.
        const QString path =
            segvane::test::WriteFixture(dir, "kept.hl7", QByteArray::fromStdString(kText));
        auto form = segvane::test::OpenThroughDialog(path);
        ChooseMenuItem(*form, Qt::Key_T, Qt::Key_L);
        auto* dock = form->findChild<MllpListenDock*>();
        QVERIFY(dock);
        QTRY_VERIFY(dock->isVisible());
        auto* port = Find<QSpinBox>(*dock, "MllpPort");
        port->setFocus();
        QTest::keyClick(port, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(port, "0");
        // The dock's access keys and the menu bar's reach one control each, listening or not.
        QStringList keys = AccessKeys(*form);
        QVERIFY2(AllDistinct(keys), qPrintable(keys.join(QLatin1Char(' '))));
        click(Find<QPushButton>(*dock, "MllpStartStop"));
        QVERIFY(dock->listeningPort() != 0);
        keys = AccessKeys(*form);
        QVERIFY2(AllDistinct(keys), qPrintable(keys.join(QLatin1Char(' '))));
        net::MllpSender sender;
        QSignalSpy finished(&sender, &net::MllpSender::finished);
        sender.start("127.0.0.1", dock->listeningPort(), {"MSH|^~\\&|X||Y||||ADT^A01|R1\rPID|1\r"},
                     {}, std::chrono::seconds(5));
        QVERIFY(finished.wait(5000));
        auto* table = Find<QTableView>(*dock, "MllpReceivedTable");
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {},
                          table->visualRect(table->model()->index(0, 1)).center());
        click(Find<QPushButton>(*dock, "MllpOpenReceived"));
        QCOMPARE(segvane::test::Lines(*form),
                 (QList<QByteArray>{"MSH|^~\\&|X||Y||||ADT^A01|R1\r", "PID|1\r"}));
        // The caption holds no file name, only the application name and "*" for unsaved changes.
        QCOMPARE(segvane::test::Caption(*form), QCoreApplication::applicationName() + "*");
        // The offscreen platform may leave the Tools menu the active window after it closed.
        form->activateWindow();
        // Menu keys reach only the active window.
        QTRY_COMPARE(QApplication::activeWindow(), form.get());
        bool askedForName = false;
        // Returning no path acts like a cancelled dialog, so nothing is written. The flag shows
        // Save asked for a name.
        form->SetSaveDialog([&askedForName](QWidget*) {
            askedForName = true;
            return std::optional<QString>();
        });
        ChooseMenuItem(*form, Qt::Key_F, Qt::Key_S);
        QVERIFY(askedForName);
        // The file opened before is untouched.
        QCOMPARE(segvane::test::ReadBytes(path).toStdString(), kText);

        // Closing the window while listening asks first; Cancel keeps it listening.
        const auto answers = segvane::test::AnswerQuestions(
            *form, {QMessageBox::Cancel, QMessageBox::Close, QMessageBox::Discard});
        form->close();
        QVERIFY(form->isVisible());
        QVERIFY(dock->listeningPort() != 0);
        QVERIFY(answers->asked.value(0).startsWith("Messages are being received on port"));
        form->close();
        QVERIFY(!form->isVisible());
        // Three questions in all: listening twice, then the unsaved message.
        QCOMPARE(answers->asked.size(), 3);  // then the question about the unsaved message
    }
};

// Written by hand instead of with QTEST_MAIN so that the application object is a
// SegvaneApplication.
int main(int argc, char** argv) {
    segvane::app::SegvaneApplication app(argc, argv);
    MllpToolsTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_mllp_tools.moc"
