// The application object: exceptions that reach the event loop are shown and the loop goes on;
// File > Exit ends the loop with exit code 0.

#include <QMessageBox>
#include <QPushButton>
#include <QtTest>
#include <stdexcept>

#include "form_test_support.h"
#include "segvane_application.h"

using namespace segvane::test;

namespace {

// An object whose handling of a posted event throws, as a failing command would.
class Thrower : public QObject {
public:
    // Standard throws a std::runtime_error; Unknown throws an int, which has no message.
    enum class Kind { Standard, Unknown };
    explicit Thrower(Kind kind) : kind_(kind) {}
    // Counts every user event received, including those that then throw.
    int handled = 0;

protected:
    bool event(QEvent* event) override {
        // Only the user event throws; any other event gets the normal handling.
        if (event->type() != QEvent::User) return QObject::event(event);
        ++handled;
        if (kind_ == Kind::Standard) throw std::runtime_error("Out of lines: 42");
        throw 42;
    }

private:
    Kind kind_;
};

struct ShownBox {
    bool shown = false;
    QString title, text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons;
};

// Records the next modal box and closes it with a click on its OK button.
void RecordAndCloseNextBox(ShownBox& record) {
    OnNextModal([&record](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        // A modal window that is not a message box is left open and nothing is recorded, so the
        // test's wait for a shown box fails.
        if (!box) return;
        record = {true, box->windowTitle(), box->text(), box->icon(), box->standardButtons()};
        QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
    });
}

}  // namespace

class TestApplication : public QObject {
    Q_OBJECT

private slots:
    // The kind goes in as an int and is cast back to the enum.
    void exceptionInAHandlerIsShownAndTheLoopGoesOn_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("message");
        QTest::newRow("standard exception")
            << int(Thrower::Kind::Standard) << QStringLiteral("Out of lines: 42");
        QTest::newRow("unknown exception") << int(Thrower::Kind::Unknown) << QString();
    }
    void exceptionInAHandlerIsShownAndTheLoopGoesOn() {
        QFETCH(int, kind);
        QFETCH(QString, message);
        auto form = StartForm();
        Thrower thrower(static_cast<Thrower::Kind>(kind));
        ShownBox box;
        RecordAndCloseNextBox(box);
        // The event is handled, and the box shown, only while QTRY_VERIFY runs the event loop.
        QCoreApplication::postEvent(&thrower, new QEvent(QEvent::User));
        QTRY_VERIFY(box.shown);
        QCOMPARE(box.title, QStringLiteral("Segvane"));
        QCOMPARE(box.text, message);
        QCOMPARE(box.icon, QMessageBox::Critical);
        QCOMPARE(box.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));

        // The loop goes on: the next event is handled and the window still works.
        QCoreApplication::postEvent(&thrower, new QEvent(QEvent::User));
        ShownBox second;
        RecordAndCloseNextBox(second);
        QTRY_VERIFY(second.shown);
        QCOMPARE(thrower.handled, 2);
        QVERIFY(form->isVisible());
    }

    // Start-up runs through RunShowingExceptions: an exception escaping it is shown in a box and
    // the call still returns 0.
    void exceptionEscapingStartUpIsShownAndTheExitCodeIsZero() {
        ShownBox box;
        RecordAndCloseNextBox(box);
        const int exitCode = segvane::app::RunShowingExceptions(
            [] { throw std::runtime_error("Cannot create the main window"); });
        QCOMPARE(exitCode, 0);
        QVERIFY(box.shown);
        QCOMPARE(box.title, QStringLiteral("Segvane"));
        QCOMPARE(box.text, QStringLiteral("Cannot create the main window"));
        QCOMPARE(box.icon, QMessageBox::Critical);
    }

    void exitEndsTheEventLoopWithCodeZero() {
        auto form = StartForm();
        // Deferred with a zero-time timer, so that Exit is chosen from inside the loop that exec
        // starts.
        QTimer::singleShot(0, form.get(), [&form] { ChooseMenuItem(*form, Qt::Key_F, Qt::Key_X); });
        QTimer failsafe;
        failsafe.setSingleShot(true);
        // After ten seconds without Exit, the loop ends with code 1, so the comparison fails
        // rather than waiting forever.
        connect(&failsafe, &QTimer::timeout, [] { QCoreApplication::exit(1); });
        failsafe.start(10'000);
        QCOMPARE(QCoreApplication::exec(), 0);
    }
};

// The application is the program's own class, not the one QTEST_MAIN would create, so the tests
// exercise its exception handling.
int main(int argc, char** argv) {
    segvane::app::SegvaneApplication app(argc, argv);
    TestApplication test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_application.moc"
