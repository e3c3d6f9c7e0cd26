// Texts of the controls: shown and stored in code page 437, or in UTF-8 for a
// control that holds a file name; a character that the code page cannot hold
// is not taken, nor is a line break in a one-line entry.
#include <string>
#include <vector>

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTest>
#include <gtest/gtest.h>

#include "button.h"
#include "canvas.h"
#include "combo_box.h"
#include "entry_field.h"
#include "list_box.h"
#include "multi_line_edit.h"
#include "static_text.h"
#include "text_encoding.h"

namespace {

// Types `text` (UTF-8) key by key, as a keyboard with those characters would.
void typeKeys(QWidget* widget, const std::string& text) {
    for (QChar c : QString::fromStdString(text))
        QTest::sendKeyEvent(QTest::Click, widget, static_cast<Qt::Key>(c.toUpper().unicode()), QString(c),
                            Qt::NoModifier);
}

void paste(QWidget* widget, const std::string& text) {
    QApplication::clipboard()->setText(QString::fromStdString(text));
    QTest::keyClick(widget, Qt::Key_V, Qt::ControlModifier);
}

QString euro() { return QString::fromUtf8("\u20ac"); }

TEST(CodePage, EveryByteShowsAsItsCharacterAndComesBackUnchanged) {
    std::string all;
    for (int byte = 1; byte < 256; ++byte) all += static_cast<char>(byte);
    const QString shown = unicodeText(all, ITextEncoding::codePage437);
    EXPECT_EQ(shown.size(), 255);
    EXPECT_EQ(shown.at(0x81 - 1), QChar(0x00FC));  // ü
    EXPECT_EQ(shown.at(0xE1 - 1), QChar(0x00DF));  // ß
    EXPECT_EQ(shown.at(0xC4 - 1), QChar(0x2500));  // ─
    EXPECT_EQ(encodedText(shown, ITextEncoding::codePage437), IString(all));
    EXPECT_TRUE(isEncodable(shown, ITextEncoding::codePage437));

    EXPECT_FALSE(isEncodable(QString("a") + euro(), ITextEncoding::codePage437));
    EXPECT_EQ(encodedText(QString("a") + euro() + "b", ITextEncoding::codePage437), "ab");
    EXPECT_TRUE(isEncodable(euro(), ITextEncoding::fileName));
    EXPECT_EQ(encodedText(euro(), ITextEncoding::fileName), "\xE2\x82\xAC");
    EXPECT_EQ(unicodeText("J\xC3\xBCrgen", ITextEncoding::fileName), QString::fromUtf8("J\u00fcrgen"));
}

TEST(CodePage, EntryFieldStoresTypedTextInCodePage437AndRefusesWhatItCannotHold) {
    ICanvas canvas(1, nullptr, nullptr, IRectangle(0, 0, 300, 100));
    IEntryField entry(2, &canvas, &canvas, IRectangle(10, 10, 200, 30));
    auto* line = static_cast<QLineEdit*>(entry.widget());

    typeKeys(line, "J\u00fcrgen");
    EXPECT_EQ(entry.text(), "\x4A\x81\x72\x67\x65\x6E");
    typeKeys(line, "\u20ac");
    EXPECT_EQ(line->text(), QString::fromUtf8("J\u00fcrgen"));
    line->setCursorPosition(1);
    paste(line, "x\u20acy");
    EXPECT_EQ(line->text(), QString::fromUtf8("J\u00fcrgen"));
    paste(line, "\u00df");
    EXPECT_EQ(entry.text(), "J\xE1\x81rgen");

    entry.setText(
        "\x81"
        "ber");
    EXPECT_EQ(line->text(), QString::fromUtf8("\u00fcber"));
}

TEST(CodePage, AFieldThatHoldsAFileNameKeepsTheFileSystemsEncoding) {
    ICanvas canvas(1, nullptr, nullptr, IRectangle(0, 0, 300, 100));
    IEntryField entry(2, &canvas, &canvas, IRectangle(10, 10, 200, 30));
    entry.setTextEncoding(ITextEncoding::fileName);
    EXPECT_EQ(entry.textEncoding(), ITextEncoding::fileName);
    typeKeys(entry.widget(), "/home/j\u00fcrgen/\u20ac");
    EXPECT_EQ(entry.text(), "/home/j\xC3\xBCrgen/\xE2\x82\xAC");
    entry.setText("C:\\F\xC3\xBCr\\");
    EXPECT_EQ(static_cast<QLineEdit*>(entry.widget())->text(), QString::fromUtf8("C:\\F\u00fcr\\"));
}

// Bytes that are no UTF-8 (a code page 437 name, a character cut short, an
// overlong form, an encoded surrogate) stand for themselves: they come back
// unchanged, also when the user types around them.
TEST(CodePage, AFileNameThatIsNoUtf8ComesBackByteForByte) {
    const std::vector<std::string> names = {
        "C:\\REP\\\x9A"
        "BER.TXT",
        "cut \xC3",
        "\xE2\x82",
        "over\xC0\xAF",
        "sur\xED\xA0\x80",
        "\xF4\x90\x80\x80",
        "ok \xF0\x9F\x98\x80 \xFF\xFE"};
    for (const std::string& name : names) {
        const QString shown = unicodeText(name, ITextEncoding::fileName);
        EXPECT_EQ(encodedText(shown, ITextEncoding::fileName), IString(name)) << name;
        EXPECT_TRUE(isEncodable(shown, ITextEncoding::fileName)) << name;
    }
    EXPECT_EQ(unicodeText("ok \xF0\x9F\x98\x80", ITextEncoding::fileName), QString::fromUtf8("ok \U0001F600"));
    EXPECT_FALSE(isEncodable(QString(QChar(0xDC10)), ITextEncoding::fileName));

    ICanvas canvas(1, nullptr, nullptr, IRectangle(0, 0, 300, 100));
    IEntryField entry(2, &canvas, &canvas, IRectangle(10, 10, 200, 30));
    entry.setTextEncoding(ITextEncoding::fileName);
    entry.setText(
        "C:\\REP\\\x9A"
        "BER.TXT");
    EXPECT_EQ(entry.text(),
              "C:\\REP\\\x9A"
              "BER.TXT");
    auto* line = static_cast<QLineEdit*>(entry.widget());
    line->setCursorPosition(0);
    typeKeys(line, "\u00fc");
    line->end(false);
    typeKeys(line, "X");
    EXPECT_EQ(entry.text(),
              "\xC3\xBC"
              "C:\\REP\\\x9A"
              "BER.TXTX");
}

TEST(CodePage, ComboBoxListBoxAndMultiLineEditConvertBothWays) {
    ICanvas canvas(1, nullptr, nullptr, IRectangle(0, 0, 400, 300));
    IComboBox combo(2, &canvas, &canvas, IRectangle(10, 150, 200, 290), IComboBox::defaultStyle() | CBS_DROPDOWN);
    combo.addAsLast("M\x81ller");
    EXPECT_EQ(static_cast<QComboBox*>(combo.widget())->itemText(0), QString::fromUtf8("M\u00fcller"));
    EXPECT_EQ(combo.itemText(0), "M\x81ller");
    EXPECT_EQ(combo.locateText("M\x81ller"), 0);
    QLineEdit* comboEntry = static_cast<QComboBox*>(combo.widget())->lineEdit();
    typeKeys(comboEntry, "\u00e4\u20ac");
    EXPECT_EQ(combo.text(), "\x84");

    IListBox list(3, &canvas, &canvas, IRectangle(10, 10, 200, 140));
    list.addAsLast("\xC9\xCD\xBB");
    EXPECT_EQ(static_cast<QListWidget*>(list.widget())->item(0)->text(), QString::fromUtf8("\u2554\u2550\u2557"));
    EXPECT_EQ(list.itemText(0), "\xC9\xCD\xBB");

    IMultiLineEdit edit(4, &canvas, &canvas, IRectangle(210, 10, 390, 140));
    auto* plain = static_cast<QPlainTextEdit*>(edit.widget());
    edit.setText("Gr\x81\xE1\r\n");
    EXPECT_EQ(plain->toPlainText(), QString::fromUtf8("Gr\u00fc\u00df\n"));
    plain->moveCursor(QTextCursor::End);
    typeKeys(plain, "\u00f6\u20ac");
    paste(plain, "a\u20acb");
    EXPECT_EQ(edit.text(), "Gr\x81\xE1\r\n\x94");
    paste(plain, "\u00e9");
    EXPECT_EQ(edit.text(), "Gr\x81\xE1\r\n\x94\x82");
}

// Every byte but the line ends, in lines as the multi-line edit gives them.
TEST(CodePage, AMultiLineEditGivesBackEveryByteItShows) {
    std::string bytes;
    for (int byte = 1; byte < 256; ++byte)
        if (byte != '\n' && byte != '\r') bytes += static_cast<char>(byte);
    const IString text = bytes.substr(0, 100) + "\r\n" + bytes.substr(100) + "\r\n\xFF";
    ICanvas canvas(1, nullptr, nullptr, IRectangle(0, 0, 400, 300));
    IMultiLineEdit edit(4, &canvas, &canvas, IRectangle(10, 10, 390, 290));
    edit.setText(text);
    EXPECT_EQ(edit.text(), text);

    edit.removeAll();
    typeKeys(edit.widget(), "a\u00a0b");
    QTest::keyClick(edit.widget(), Qt::Key_Return);
    typeKeys(edit.widget(), "c");
    QTest::keyClick(edit.widget(), Qt::Key_Return, Qt::ShiftModifier);
    typeKeys(edit.widget(), "d");
    EXPECT_EQ(edit.text(),
              "a\xFF"
              "b\r\nc\r\nd");
}

// A one-line entry (an entry field, a combination box's entry field) takes
// no line break: input that brings one is refused, a text from the program
// is cut at it.
TEST(CodePage, AOneLineEntryNeverHoldsALineBreak) {
    ICanvas canvas(1, nullptr, nullptr, IRectangle(0, 0, 400, 300));
    IEntryField entry(2, &canvas, &canvas, IRectangle(10, 10, 200, 30));
    IComboBox combo(3, &canvas, &canvas, IRectangle(10, 150, 200, 290), IComboBox::defaultStyle() | CBS_DROPDOWN);
    struct Entry {
        ITextControl* control;
        QLineEdit* line;
    } entries[] = {{&entry, static_cast<QLineEdit*>(entry.widget())},
                   {&combo, static_cast<QComboBox*>(combo.widget())->lineEdit()}};
    for (const Entry& e : entries) {
        for (const char* brought : {"x\ny", "x\r\ny", "x\ry", "\n"}) {
            e.control->setText("Sysop");
            e.line->setCursorPosition(2);
            paste(e.line, brought);
            EXPECT_EQ(e.control->text(), "Sysop") << e.control->id() << " pasted " << brought;
            QTest::keyClick(e.line, Qt::Key_Return);
            EXPECT_EQ(e.control->text(), "Sysop") << e.control->id();
        }
        for (const char* set : {"Name\nx", "Name\r\nx", "Name\rx", "Name\n"}) {
            e.control->setText(set);
            EXPECT_EQ(e.control->text(), "Name") << e.control->id() << " set " << set;
        }
        paste(e.line, "d");
        EXPECT_EQ(e.control->text(), "Named") << e.control->id();
    }

    combo.addAsLast("First line\nsecond line");
    combo.select(0);
    EXPECT_EQ(combo.text(), "First line");
}

TEST(CodePage, LabelsAndButtonsShowCodePage437) {
    ICanvas canvas(1, nullptr, nullptr, IRectangle(0, 0, 300, 100));
    IStaticText label(2, &canvas, &canvas, IRectangle(10, 60, 200, 80));
    label.setText("Gr\x81\xE1");
    EXPECT_EQ(static_cast<QLabel*>(label.widget())->text(), QString::fromUtf8("Gr\u00fc\u00df"));
    EXPECT_EQ(label.text(), "Gr\x81\xE1");
    IPushButton button(3, &canvas, &canvas, IRectangle(10, 10, 100, 40));
    button.setText("~L\x94schen");
    EXPECT_EQ(button.text(), "~L\x94schen");
}

}  // namespace
