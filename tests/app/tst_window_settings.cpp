// What the window keeps between runs: its size and docks, and File > Open Recent, in a file
// private to the user; driven by real keys on the main window.

#include <QComboBox>
#include <QDockWidget>
#include <QFileInfo>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSplitter>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTreeView>
#include <QtTest>

#include <sys/stat.h>

#include "form_test_support.h"
#include "segvane_application.h"
#include "window_settings.h"

using namespace segvane::test;
using segvane::app::WindowSettings;

namespace {

const QByteArray kMessage = "MSH|^~\\&|A|B|||20240101||ADT^A01|M1|P|2.5\rPID|1||1||Doe^John\r";

unsigned ModeOf(const QString& path) {
    struct stat status {};
    if (::stat(QFile::encodeName(path).constData(), &status) != 0) return 0;
    return status.st_mode & 0777u;
}

QMenu* RecentMenu(TForm1& form) {
    return form.findChild<QMenu*>(QStringLiteral("OpenRecent1"));
}

QStringList RecentNames(TForm1& form) {
    QStringList names;
    for (QAction* action : RecentMenu(form)->actions()) {
        if (!action->isSeparator() && action->objectName() != QLatin1String("ClearRecent1")) {
            names << action->text();
        }
    }
    return names;
}

// Chooses File > Open Recent > item by keys.
void ChooseRecent(TForm1& form, Qt::Key item) {
    ChooseMenuItem(form, Qt::Key_F, Qt::Key_R);
    QMenu* recent = RecentMenu(form);
    QTRY_VERIFY(recent->isVisible());
    QTest::keyClick(recent, item);
}

// Drags with the left button held, from one point of a widget to another.
void Drag(QWidget* widget, QPoint from, QPoint to) {
    QTest::mousePress(widget, Qt::LeftButton, {}, from);
    QTest::mouseMove(widget, to);
    QTest::mouseRelease(widget, Qt::LeftButton, {}, to);
}

// Tools > Send, the destination typed and sent with Enter; the send started is stopped again.
void SendTo(TForm1& form, const QString& destination) {
    form.activateWindow();
    QTRY_COMPARE(QApplication::activeWindow(), &form);
    ChooseMenuItem(form, Qt::Key_T, Qt::Key_S);
    auto* dialog = Find<QDialog>(form, "MllpSendDialog");
    QTRY_VERIFY(dialog->isActiveWindow());
    auto* field = Find<QComboBox>(*dialog, "MllpDestination");
    QTest::keyClick(dialog, Qt::Key_T, Qt::AltModifier);
    QTRY_COMPARE(QApplication::focusWidget(), field);
    field->lineEdit()->selectAll();
    QTest::keyClicks(field->lineEdit(), destination);
    QTest::keyClick(field->lineEdit(), Qt::Key_Return);  // Send is the dialog's default button
    QVERIFY2(field->itemText(0) == destination,
             qPrintable(Find<QLabel>(*dialog, "MllpSendStatus")->text()));
    auto* stop = Find<QPushButton>(*dialog, "MllpStop");
    if (stop->isEnabled()) QTest::keyClick(dialog, Qt::Key_P, Qt::AltModifier);
    QTRY_VERIFY(Find<QPushButton>(*dialog, "MllpSend")->isEnabled());
    dialog->hide();
}

}  // namespace

class TestWindowSettings : public QObject {
    Q_OBJECT

private:
    QTemporaryDir dir_;

private slots:
    void theWindowOpensAsItWasLeft() {
        const auto settings = std::make_shared<const WindowSettings>(
            dir_.filePath(QStringLiteral("config/segvane/segvane.conf")));
        const QString first = WriteFixture(dir_, "first.hl7", kMessage);
        const QString second = WriteFixture(dir_, "sec&ond.hl7", kMessage);
        QSize firstSize;
        {
            auto form = StartForm({first});
            const QSize formSize = form->size();
            form->AttachSettings(settings);
            QCOMPARE(form->size(), formSize);  // nothing kept yet: the form's own size
            AnswerOpenDialog(*form, second);
            ChooseMenuItem(*form, Qt::Key_F, Qt::Key_O);
            ChooseMenuItem(*form, Qt::Key_V, Qt::Key_M);  // the Messages dock
            QTRY_VERIFY(form->findChild<QDockWidget*>(QStringLiteral("messagesDock"))->isVisible());
            form->resize(formSize + QSize(123, 45));
            firstSize = form->size();
            QCOMPARE(RecentNames(*form),
                     (QStringList{QStringLiteral("&1 ") + QString(second).replace("&", "&&"),
                                  QStringLiteral("&2 ") + first}));
            QVERIFY(form->close());
        }
        QCOMPARE(ModeOf(settings->Path()), 0600u);
        QCOMPARE(ModeOf(QFileInfo(settings->Path()).absolutePath()), 0700u);

        auto form = StartForm();
        form->AttachSettings(settings);
        QCOMPARE(form->size(), firstSize);
        QVERIFY(form->findChild<QDockWidget*>(QStringLiteral("messagesDock"))->isVisible());
        QCOMPARE(RecentNames(*form).size(), 2);

        // Choosing a recent file opens it; one that is gone is taken off the list, and said so.
        ChooseRecent(*form, Qt::Key_2);
        QTRY_COMPARE(Caption(*form),
                     QStringLiteral("Segvane - ") + QFileInfo(first).absoluteFilePath());
        QCOMPARE(RecentNames(*form).first(), QStringLiteral("&1 ") + first);
        QVERIFY(QFile::remove(second));
        ChooseRecent(*form, Qt::Key_2);
        QCOMPARE(StatusText(*form),
                 second + QStringLiteral(" no longer exists; it was taken off the recent files."));
        QCOMPARE(RecentNames(*form), QStringList{QStringLiteral("&1 ") + first});

        // Clear empties the list.
        ChooseRecent(*form, Qt::Key_C);
        QVERIFY(RecentNames(*form).isEmpty());
        QVERIFY(settings->Reset());
        QVERIFY(!QFile::exists(settings->Path()));
    }

    // Where the panel's splitter stands, the Inspector open with its columns as the user sized
    // them, and the MLLP destinations sent to (the last one filled in).
    void theLayoutAndTheDestinationsAreKept() {
        const auto settings = std::make_shared<const WindowSettings>(
            dir_.filePath(QStringLiteral("layout/segvane/segvane.conf")));
        const QString file = WriteFixture(dir_, "layout.hl7", kMessage);
        QTcpServer listener;  // takes the connections; never answers
        QVERIFY(listener.listen(QHostAddress::LocalHost));
        const QString first = QStringLiteral("127.0.0.1:%1").arg(listener.serverPort());
        const QString last = QStringLiteral("localhost:%1").arg(listener.serverPort());
        int panelWidth = 0;
        int pathWidth = 0;
        QSize size;
        {
            auto form = StartForm({file});
            form->AttachSettings(settings);
            form->resize(1400, 600);  // room for the Inspector beside the panel and the editor
            QTest::keyClick(form->Memo1(), Qt::Key_I, Qt::ControlModifier | Qt::ShiftModifier);
            QTRY_VERIFY(Find<QDockWidget>(*form, "Inspector")->isVisible());
            QHeaderView* header = Find<QTreeView>(*form, "inspectorTree")->header();
            const int edge = header->sectionViewportPosition(0) + header->sectionSize(0) - 1;
            const int middle = header->height() / 2;
            Drag(header->viewport(), QPoint(edge, middle), QPoint(edge + 35, middle));
            QTRY_COMPARE(header->sectionSize(0), edge + 1 + 35);
            pathWidth = header->sectionSize(0);

            auto* splitter = Find<QSplitter>(*form, "panelSplitter");
            const int before = Find<QWidget>(*form, "Panel1")->width();
            const QPoint grip = splitter->handle(1)->rect().center();
            Drag(splitter->handle(1), grip, grip + QPoint(-30, 0));
            QTRY_COMPARE(Find<QWidget>(*form, "Panel1")->width(), before - 30);
            panelWidth = before - 30;

            SendTo(*form, first);
            SendTo(*form, last);
            size = form->size();
            QVERIFY(form->close());
        }

        auto form = StartForm();
        form->AttachSettings(settings);
        QTRY_COMPARE(Find<QWidget>(*form, "Panel1")->width(), panelWidth);
        QTRY_VERIFY(Find<QDockWidget>(*form, "Inspector")->isVisible());
        QCOMPARE(form->size(), size);  // the Inspector shown again adds no width
        QCOMPARE(Find<QTreeView>(*form, "inspectorTree")->header()->sectionSize(0), pathWidth);
        auto* field = Find<QComboBox>(*form, "MllpDestination");
        QCOMPARE(field->currentText(), last);
        QStringList offered;
        for (int i = 0; i < field->count(); ++i) offered << field->itemText(i);
        QCOMPARE(offered, (QStringList{last, first}));
    }
};

int main(int argc, char** argv) {
    segvane::app::SegvaneApplication app(argc, argv);
    TestWindowSettings test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_window_settings.moc"
