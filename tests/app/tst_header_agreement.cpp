// Every reader of the header rule in the window agrees on the same files: the panel's field
// designation, the path line under it, Go to, find's In field and segvane-query, each driven as
// a user drives it.

#include <QLineEdit>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include "form_test_support.h"
#include "header_cases.h"
#include "message_navigation.h"
#include "segvane_application.h"

using namespace segvane::test;
namespace core = segvane::core;

namespace {

// The view offset of a byte of the loaded file.
core::Offset OffsetOfFileByte(const core::MessageView& view, std::size_t byte) {
    std::size_t lineStart = 0;
    for (core::Offset i = 0; i < view.LineCount(); ++i) {
        const auto length = static_cast<std::size_t>(view.LineLength(i));
        if (byte < lineStart + length || i + 1 == view.LineCount()) {
            return view.LineStart(i) + static_cast<core::Offset>(byte - lineStart);
        }
        lineStart += length;
    }
    return 0;
}

QString Designation(const HeaderCase& c) {
    return QString::fromStdString(c.segment + " . " + std::to_string(c.field));
}

}  // namespace

class TestHeaderAgreement : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;

private slots:
    void everyReaderFindsTheSameElement_data() {
        QTest::addColumn<int>("index");
        for (std::size_t i = 0; i < HeaderCases().size(); ++i) {
            QTest::newRow(HeaderCases()[i].name) << static_cast<int>(i);
        }
    }
    void everyReaderFindsTheSameElement() {
        QFETCH(int, index);
        const HeaderCase& c = HeaderCases()[static_cast<std::size_t>(index)];
        const QString path =
            WriteFixture(dir_, "agreement.hl7", QByteArray::fromStdString(c.bytes));
        auto form = StartForm({path});
        auto* editor = form->Memo1();
        const core::Offset target = OffsetOfFileByte(editor->view(), c.bytes.find(c.target));
        const QString targetText = QString::fromStdString(c.target).trimmed();

        // A click on the target: the panel and the path line.
        std::int64_t now = 1'000'000;
        form->SetClickClock([&now] { return now += 5000; });
        QTest::mouseClick(editor->viewport(), Qt::LeftButton, {},
                          editor->cellRect(target).center());
        QCOMPARE(editor->view().SelStart(), target);
        QCOMPARE(Text(*form, "lblField"), Designation(c));
        const QString pathLine = Text(*form, "lblInspectorPath");
        if (c.path.empty()) {
            QCOMPARE(pathLine, QString());
            return;
        }
        QCOMPARE(pathLine.section(QLatin1Char(' '), 0, 0), QString::fromStdString(c.path));

        // Go to the path from the start of the file selects the target's element.
        QTest::keyClick(editor, Qt::Key_Home, Qt::ControlModifier);
        form->findChild<MessageNavigation*>()->SetPrompt(
            [&c](QWidget*) { return std::optional<QString>(QString::fromStdString(c.path)); });
        QTest::keyClick(editor, Qt::Key_G, Qt::ControlModifier);
        QCOMPARE(editor->view().SelStart(), target);

        // Find with the path in the In field finds the target there.
        QTest::keyClick(editor, Qt::Key_Home, Qt::ControlModifier);
        QTest::keyClick(editor, Qt::Key_F, Qt::ControlModifier);
        auto* inField = Find<QLineEdit>(*form, "findInField");
        inField->setText(QString::fromStdString(c.path));
        auto* findText = Find<QLineEdit>(*form, "findText");
        QTest::mouseClick(findText, Qt::LeftButton);
        QTest::keyClicks(findText, targetText);
        QTest::keyClick(findText, Qt::Key_Return);
        QCOMPARE(editor->view().SelStart(), target);

        // segvane-query prints the target's value at the path.
        QProcess query;
        query.start(QStringLiteral(SEGVANE_QUERY_PROGRAM), {QString::fromStdString(c.path), path});
        QVERIFY(query.waitForFinished(10000));
        QCOMPARE(QString::fromLatin1(query.readAllStandardOutput()).trimmed(), targetText);
    }
};

QTEST_MAIN(TestHeaderAgreement)
#include "tst_header_agreement.moc"
