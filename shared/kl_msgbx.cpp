// Message and input boxes.
#include "shared/kl_msgbx.h"

#include "platform/CodePage.h"
#include "platform/IniFile.h"
#include "platform/Numbers.h"
#include "shared/kl_lang.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QStyle>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <QtMath>

#include <algorithm>

// Builds modal boxes for messages, passwords and single values from one dialog class, whose
// stacked pages are switched by the mode. CreateMessageBox makes and fills a box, the Show, Ask
// and Choose functions adjust it and run it with KvShowModal, and the two asking functions hand a
// value back only after mrOk. MessageBoxTitle and MessageBoxButtonAlign are read while a box is
// built, so a change reaches only later boxes. Long lists of lines are first turned into rows of
// limited width with marks for what would not be seen, then shown in a view below the message.
QString MessageBoxTitle;
uint8_t MessageBoxButtonAlign = 1;

namespace {

// The flag isDefault counts only while no default button was chosen through SetDefaultButton. Two
// entries of the table share the caption "Abbrechen" and the result mrCancel, so a caller cannot
// tell them apart by the result.
struct ButtonDef {
    const char* caption;
    int result;
    bool isDefault;
};

// Indexed by TMessageBoxButton.
constexpr ButtonDef kButtons[] = {
    {"&Ja", mrYes, true},          {"&Nein", mrNo, false},         {"Ok", mrOk, true},
    {"Abbrechen", mrCancel, false}, {"Abbrechen", mrCancel, false}, {"&Wiederholen", mrRetry, false},
    {"&Ignorieren", mrIgnore, false}, {"&Alle", mrAll, false},     {"Nein alle", mrNoToAll, false},
    {"Ja alle", mrYesToAll, false}, {"&Hilfe", mrNone, false},
};
// SetButtons turns each number below this into a TMessageBoxButton, so the table must keep the
// order of that type.
constexpr int kButtonCount = static_cast<int>(sizeof(kButtons) / sizeof(kButtons[0]));

// Which button answers Esc within the set.
bool IsCancelButton(TMessageBoxButton b, TMessageBoxButtons set)
{
    switch (b) {
    // With "Ja" and "Nein" alone, Esc means "Nein"; once "Abbrechen" joins them, Esc belongs to
    // that button.
    case bnNo: return !set.Contains(bnCancel);
    case bnOk:
        // A box with "Ok" alone can be closed with Esc, while beside "Abbrechen" the key must not
        // confirm.
        return !set.Contains(bnCancel) && !set.Contains(bnAbort) && !set.Contains(bnIgnore) &&
               !set.Contains(bnNoToAll);
    case bnCancel:
    case bnAbort: return true;
    default: return false;
    }
}

// The five 32 x 32 pictures: warning, error, information, question, message.
QPixmap MessageIcon(int index)
{
    QPixmap pm(32, 32);
    // A new pixmap has undefined contents; the clear ground keeps the corners around the shapes
    // see-through.
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    QFont f = p.font();
    f.setBold(true);
    f.setPixelSize(20);
    p.setFont(f);
    // Shared by the three round pictures. The rim is a darker shade of the fill, and the white pen
    // set afterwards is for the glyph.
    auto circle = [&](QColor fill, const QString& glyph) {
        p.setPen(QPen(fill.darker(140), 1.5));
        p.setBrush(fill);
        p.drawEllipse(QRectF(2, 2, 28, 28));
        p.setPen(Qt::white);
        p.drawText(QRect(2, 2, 28, 28), Qt::AlignCenter, glyph);
    };
    // The numbers are those of MessageBoxIconIndex; another number leaves the picture empty.
    switch (index) {
    case 0: {
        QPainterPath tri;
        tri.moveTo(16, 2);
        tri.lineTo(30, 29);
        tri.lineTo(2, 29);
        tri.closeSubpath();
        p.setPen(QPen(QColor(150, 110, 0), 1.5));
        p.setBrush(QColor(255, 204, 0));
        p.drawPath(tri);
        p.setPen(Qt::black);
        // The text area starts at 8 instead of 2, so that the mark sits in the wide lower part of
        // the triangle.
        p.drawText(QRect(2, 8, 28, 22), Qt::AlignCenter, "!");
        break;
    }
    // The cross is the multiplication sign, drawn as text like the other glyphs.
    case 1: circle(QColor(210, 30, 30), QString(QChar(0x00D7))); break;
    case 2: circle(QColor(30, 90, 200), "i"); break;
    case 3: circle(QColor(40, 130, 60), "?"); break;
    case 4: {
        p.setPen(QPen(QColor(60, 60, 60), 1.5));
        p.setBrush(QColor(250, 250, 235));
        p.drawRoundedRect(QRectF(2, 4, 28, 19), 4, 4);
        QPainterPath tail;
        tail.moveTo(8, 22);
        tail.lineTo(8, 29);
        tail.lineTo(15, 22);
        // Drawn after the bubble and left open at the top: the fill covers the bubble's lower edge
        // at 23, and no line separates the tail from the bubble.
        p.drawPath(tail);
        p.setPen(QPen(QColor(90, 90, 90), 1.5));
        for (int y : {10, 14, 18})
            p.drawLine(7, y, 25, y);
        break;
    }
    default: break;
    }
    return pm;
}

bool IsBlankOnly(const QString& line)
{
    // An empty line counts as blank too. A no-break space does not, so a line holding one is shown
    // with its mark.
    return std::all_of(line.begin(), line.end(), [](QChar c) { return c == ' ' || c == '\t'; });
}

// Characters that show as nothing or as a blank that is none.
bool IsHidden(QChar c)
{
    // Looks at single UTF-16 units. The halves of a surrogate pair have a category of their own
    // and pass as visible.
    switch (c.category()) {
    case QChar::Other_Control:
    case QChar::Other_Format:
    case QChar::Separator_Line:
    case QChar::Separator_Paragraph: return true;
    // Only the plain blank is shown as it is; a no-break space, for example, gets a mark.
    case QChar::Separator_Space: return c != ' ';
    default: return false;
    }
}

// MessageDetailRows writes these marks and ForEachMark finds them again by the same constants, so
// both follow a change made here.
const QString kOpenMark = QString(QChar(0x27E8));
const QString kCloseMark = QString(QChar(0x27E9));
const QString kGoesOnMark = QString(QChar(0x21AA)) + ' ';

// Puts the hexadecimal code of a hidden character between the marks, with at least two digits: a
// tab becomes "⟨09⟩", a zero width space "⟨200B⟩". The text grows by this, so it has to run before
// the line is cut into rows.
QString Visible(const QString& line)
{
    QString r;
    r.reserve(line.size());
    for (QChar c : line)
        if (IsHidden(c))
            r += kOpenMark + QString::number(c.unicode(), 16).toUpper().rightJustified(2, '0') + kCloseMark;
        else
            r += c;
    return r;
}

// The marks of a row, as (start, length) within it: its "goes on" mark and every "⟨...⟩".
template <typename F>
void ForEachMark(const QString& row, F&& mark)
{
    qsizetype pos = 0;
    // Counts only at the start of a row, and the search for brackets goes on behind it.
    if (row.startsWith(kGoesOnMark)) {
        mark(0, kGoesOnMark.size());
        pos = kGoesOnMark.size();
    }
    while (pos < row.size()) {
        qsizetype open = row.indexOf(kOpenMark, pos);
        // The search for the closing bracket starts at the opening one. A mark cut by the end of a
        // row is whole in neither row and is not reported.
        qsizetype close = open < 0 ? -1 : row.indexOf(kCloseMark, open);
        if (close < 0)
            break;
        // The length takes in both brackets: open at 5 and close at 8 give 4.
        mark(open, close + 1 - open);
        pos = close + 1;
    }
}

} // namespace

// Turns lines into rows of at most the given width, the marks counted in. Runs of blank lines
// shrink to one row with their number; each other line gives one row or more.
QStringList MessageDetailRows(const QStringList& lines, int columns)
{
    // With 8 columns a continued row still has 6 for text, so the loop below moves on even when it
    // gives one back for a surrogate pair.
    columns = std::max(columns, 8);
    QStringList rows;
    for (qsizetype i = 0; i < lines.size();) {
        // Runs ahead to the first line that is not blank; three blank lines in a row become the
        // single row "⟨3 leere Zeilen⟩".
        qsizetype blank = i;
        while (blank < lines.size() && IsBlankOnly(lines[blank]))
            ++blank;
        if (blank > i) {
            rows << (blank - i == 1 ? kOpenMark + "leere Zeile" + kCloseMark
                                    : kOpenMark + QString::number(blank - i) + " leere Zeilen" + kCloseMark);
            i = blank;
            continue;
        }
        // Never empty here, since blank lines were dealt with above, so no line vanishes without a
        // row.
        const QString text = Visible(lines[i++]);
        for (qsizetype pos = 0; pos < text.size();) {
            // Continued rows lose the two characters of their mark: with 10 columns, a text of 25
            // is cut into 10, 8 and 7.
            qsizetype n = std::min<qsizetype>(pos == 0 ? columns : columns - kGoesOnMark.size(), text.size() - pos);
            if (pos + n < text.size() && text[pos + n - 1].isHighSurrogate())
                --n; // a character beyond the plane stays whole
            rows << (pos == 0 ? QString() : kGoesOnMark) + text.mid(pos, n);
            pos += n;
        }
    }
    return rows;
}

QString MessageBoxDefaultHeadline(TMessageBoxKind kind)
{
    static const char* const headlines[][2] = {
        {"Warnung", "Warning"},         {"Fehler", "Error"},
        {"Information", "Information"}, {"Bestätigung", "Confirmation"},
        {"Nachricht", "Message"},
    };
    // Kinds past mkCustom have no row in the table.
    if (kind > mkCustom)
        return QStringLiteral("Information");
    // An index other than 1 takes the German column, so the table is never read past its two
    // languages.
    int lang = TranslatorList().LanguageIndex() == 1 ? 1 : 0;
    return QString::fromUtf8(headlines[kind][lang]);
}

// Gives the number of the picture for MessageIcon, or -1 for none. The warning, error, information
// and question kinds are their own picture numbers, whatever the mode.
int MessageBoxIconIndex(TMessageBoxKind kind, TMessageBoxMode mode)
{
    if (kind < mkCustom)
        return kind;
    // A custom box that only shows a message goes without a picture.
    if (kind > mkCustom || mode == mmMessage)
        return -1;
    // Relies on the order of the modes: the password modes end at mmPasswordChange and get the
    // message picture, later ones the question picture.
    return mode <= mmPasswordChange ? 4 : 3;
}

// Makes the controls of all modes at once; SetMode later decides which of them show. The pages go
// into the stack in the order SetMode counts on: message, password, parameter.
TwKvMessage::TwKvMessage(QWidget* owner) : TKelvraDialog(owner)
{
    setObjectName("wKvMessage");
    setWindowTitle(MessageBoxTitle.isEmpty() ? QGuiApplication::applicationDisplayName() : MessageBoxTitle);
    SetHeadline("Information");
    setMinimumSize(416, 226);

    auto* row = new QHBoxLayout;
    row->setSpacing(12);
    pbIcon = new QLabel(pnContent);
    pbIcon->setFixedSize(32, 32);
    row->addWidget(pbIcon, 0, Qt::AlignTop);
    nbContent = new QStackedWidget(pnContent);
    row->addWidget(nbContent, 1);
    ContentLayout()->addLayout(row, 1);

    auto wrapped = [](QWidget* parent) {
        auto* l = new QLabel(parent);
        l->setWordWrap(true);
        l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        // Keeps a text that happens to hold "<" or tags from being read as markup.
        l->setTextFormat(Qt::PlainText);
        return l;
    };

    auto* pgMessage = new QWidget;
    auto* lm = new QVBoxLayout(pgMessage);
    lm->setContentsMargins(0, 0, 0, 0);
    txMessage = wrapped(pgMessage);
    lm->addWidget(txMessage);
    meDetails = new QPlainTextEdit(pgMessage);
    meDetails->setObjectName("meDetails");
    meDetails->setReadOnly(true);
    // Tab moves on to the buttons instead of being kept by the view.
    meDetails->setTabChangesFocus(true);
    meDetails->setLineWrapMode(QPlainTextEdit::NoWrap); // the rows come wrapped, with a mark
    meDetails->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    // Stays hidden until SetDetails, so a plain message box keeps no room for it.
    meDetails->hide();
    lm->addWidget(meDetails);
    txQuestion = wrapped(pgMessage);
    txQuestion->setObjectName("txQuestion");
    txQuestion->hide();
    lm->addWidget(txQuestion);
    // Takes the spare height, so the text stays at the top.
    lm->addStretch(1);
    nbContent->addWidget(pgMessage);

    // A page of the notebook: the message text on top, a grid of label and control below.
    auto gridPage = [&](QLabel*& message) {
        // Made without a parent; the stack becomes its owner when the page is added below.
        auto* page = new QWidget;
        auto* grid = new QGridLayout(page);
        grid->setContentsMargins(0, 0, 0, 0);
        grid->setVerticalSpacing(8);
        // The label comes in by reference, so this sets the caller's member, which SetMessageText
        // fills later.
        message = wrapped(page);
        grid->addWidget(message, 0, 0, 1, 2);
        nbContent->addWidget(page);
        return grid;
    };

    auto* lp = gridPage(txPasswordMessage);
    QWidget* pgPassword = lp->parentWidget();
    auto passwordRow = [&](int r, const char* caption, QLabel*& label, QLineEdit*& edit) {
        label = new QLabel(QString::fromUtf8(caption), pgPassword);
        edit = new QLineEdit(pgPassword);
        edit->setEchoMode(QLineEdit::Password);
        // Lets the letter marked with "&" in the caption move the focus to the edit.
        label->setBuddy(edit);
        lp->addWidget(label, r, 0);
        lp->addWidget(edit, r, 1);
    };
    passwordRow(1, "&Bisheriges Passwort:", txOldPassword, edOldPassword);
    passwordRow(2, "&Passwort:", txPassword, edPassword);
    passwordRow(3, "&Bestätigung:", txPassword2, edPassword2);
    lp->setRowStretch(4, 1);

    auto* la = gridPage(txParameterMessage);
    QWidget* pgParameter = la->parentWidget();
    txParameter = new QLabel("&Wert:", pgParameter);
    edParameter = new QLineEdit(pgParameter);
    // Sends the key presses of the edit through eventFilter, which acts on them only in mmInteger.
    edParameter->installEventFilter(this);
    txParameter->setBuddy(edParameter);
    cbParameter = new QCheckBox(pgParameter);
    cbParameterList = new QComboBox(pgParameter);
    cbParameterList->setEditable(false);
    la->addWidget(txParameter, 1, 0);
    // The check box and the list stand where the edit stands.
    la->addWidget(edParameter, 1, 1);
    la->addWidget(cbParameter, 1, 1);
    la->addWidget(cbParameterList, 1, 1);
    la->setColumnStretch(1, 1);
    la->setRowStretch(2, 1);

    // Has to come last, as it shows and hides controls of every page.
    SetMode(mmMessage);
}

void TwKvMessage::SetKind(TMessageBoxKind kind)
{
    kind_ = kind;
    UpdateIcon();
}

// The picture depends on kind and mode together, so both setters end here and may be called in
// either order.
void TwKvMessage::UpdateIcon()
{
    int index = MessageBoxIconIndex(kind_, mode_);
    pbIcon->setPixmap(index < 0 ? QPixmap() : MessageIcon(index));
}

// Builds the row anew from the set. The buttons stand in the order of the table, whatever order
// the caller named them in.
void TwKvMessage::SetButtons(TMessageBoxButtons buttons)
{
    ClearButtons();
    buttons_ = buttons;
    for (int i = 0; i < kButtonCount; ++i) {
        auto b = static_cast<TMessageBoxButton>(i);
        if (!buttons.Contains(b))
            continue;
        const ButtonDef& def = kButtons[i];
        // A chosen button, when there is one, replaces the table's flags altogether; if it is not
        // in the set, no button is made the default.
        const bool isDefault = defaultButton_ >= 0 ? i == defaultButton_ : def.isDefault;
        QPushButton* btn =
            AddButton(QString::fromUtf8(def.caption), def.result, isDefault, IsCancelButton(b, buttons));
        // The context is copied when the button is made, so SetHelpContext must run before this.
        if (b == bnHelp)
            btn->setProperty("helpContext", helpContext_);
    }
}

void TwKvMessage::SetDefaultButton(TMessageBoxButton button)
{
    // The default is fixed when a button is made, which is why the kept set is built again.
    // SetButtons should therefore have run before.
    defaultButton_ = button;
    SetButtons(buttons_);
}

void TwKvMessage::SetDetails(const QStringList& lines, const QString& question)
{
    QTextCharFormat mark;
    mark.setForeground(meDetails->palette().color(QPalette::PlaceholderText));
    mark.setFontItalic(true);
    // Filled apart from the view and in one piece: row by row into the shown document, each
    // insertion laid the view out again, and 500000 rows took minutes.
    auto* document = new QTextDocument(meDetails);
    // QPlainTextEdit works only with a document that has this kind of layout.
    document->setDocumentLayout(new QPlainTextDocumentLayout(document));
    document->setDefaultFont(meDetails->font());
    // The view is read-only, and an undo history would only cost memory for the text and each
    // mark.
    document->setUndoRedoEnabled(false);
    const QStringList rows = MessageDetailRows(lines);
    document->setPlainText(rows.join('\n'));
    // Only the marks get a format of their own, one by one; the text came in one piece.
    QTextCursor cursor(document);
    // Holds back the layout until all marks have their format.
    cursor.beginEditBlock();
    // Position of the row in the whole text. Each row is followed by one line break, so rows of 10
    // and 8 characters put the second at 11 and the third at 20.
    qsizetype start = 0;
    for (const QString& row : rows) {
        ForEachMark(row, [&](qsizetype at, qsizetype length) {
            cursor.setPosition(static_cast<int>(start + at));
            // The first call sets the anchor, this one extends the selection to the end of the
            // mark.
            cursor.setPosition(static_cast<int>(start + at + length), QTextCursor::KeepAnchor);
            cursor.setCharFormat(mark);
        });
        start += row.size() + 1;
    }
    cursor.endEditBlock();
    // The view frees the document it made itself; one set here before is freed here.
    QPointer<QTextDocument> old = meDetails->document();
    meDetails->setDocument(document);
    // The guarded pointer is null if setDocument has already freed the old document; the parent is
    // checked so that only one belonging to the view is deleted.
    if (old && old->parent() == meDetails)
        delete old.data();
    // The view opens at the first row.
    meDetails->moveCursor(QTextCursor::Start);
    meDetails->show();
    txQuestion->setText(question);
    txQuestion->setVisible(!question.isEmpty());
    // Room for the columns and the rows whatever the lines are; a spare column for a mark that
    // comes from another font.
    const QFontMetrics fm(meDetails->font());
    // Border and document margin count on both sides.
    const int frame = 2 * meDetails->frameWidth() + 2 * qCeil(meDetails->document()->documentMargin());
    // Room for the vertical scroll bar is kept even when the rows are few, so the width does not
    // depend on their number.
    const int bar = meDetails->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, meDetails);
    meDetails->setFixedSize(fm.horizontalAdvance(QString(kMessageDetailColumns + 1, 'M')) + frame + bar +
                                meDetails->cursorWidth(),
                            fm.lineSpacing() * kMessageDetailRows + frame);
    // The sizes cached on the way up still know the box without the view.
    for (QWidget* w = meDetails; w && w != this; w = w->parentWidget())
        w->updateGeometry();
    // From here the dialog follows the size its contents ask for and the user cannot resize it.
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    layout()->invalidate();
    // Applies the new size at once, so that a caller can place the box by it before it is shown.
    layout()->activate();
}

// Fills all three pages, so it does not matter whether the mode is set before or after.
void TwKvMessage::SetMessageText(const QString& text)
{
    txMessage->setText(text);
    txPasswordMessage->setText(text);
    txParameterMessage->setText(text);
}

void TwKvMessage::SetButtonAlign(uint8_t align)
{
    // Index 0 of the row is the stretch in front of the buttons: it pushes them right.
    auto* stretch = ButtonLayout()->itemAt(0);
    // With 1 the stretch grows and the buttons stand at the right; with another value it shrinks
    // to nothing and they start at the left.
    if (stretch && stretch->spacerItem())
        stretch->spacerItem()->changeSize(0, 0, align == 1 ? QSizePolicy::Expanding : QSizePolicy::Fixed);
    // A spacer changed by changeSize has no effect until the layout is told to work it out again.
    ButtonLayout()->invalidate();
}

void TwKvMessage::SetMode(TMessageBoxMode mode)
{
    mode_ = mode;
    // Page 0 shows a message, 1 the passwords, 2 a single value. The comparison needs the password
    // modes to stand before the value modes.
    int page = mode == mmMessage ? 0 : mode <= mmPasswordChange ? 1 : 2;
    nbContent->setCurrentIndex(page);
    txOldPassword->setVisible(mode == mmPasswordChange);
    edOldPassword->setVisible(mode == mmPasswordChange);
    txPassword->setText(mode == mmPasswordChange ? "Neues &Passwort:" : "&Passwort:");
    // The repeated password is asked for when one is confirmed or changed; the former one only for
    // a change.
    txPassword2->setVisible(mode == mmPasswordConfirm || mode == mmPasswordChange);
    edPassword2->setVisible(mode == mmPasswordConfirm || mode == mmPasswordChange);
    // In mmCheck the label is hidden and the check box stands alone.
    txParameter->setVisible(mode == mmText || mode == mmInteger || mode == mmList);
    edParameter->setVisible(mode == mmText || mode == mmInteger);
    cbParameter->setVisible(mode == mmCheck);
    cbParameterList->setVisible(mode == mmList);
    UpdateIcon();
}

bool TwKvMessage::eventFilter(QObject* watched, QEvent* event)
{
    // Number entry: typed characters other than digits are dropped; control keys and pasted
    // text pass, which is why the value is trimmed and checked on "Ok".
    if (watched == edParameter && mode_ == mmInteger && event->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(event);
        QString t = k->text();
        // Arrow keys carry no text, and Backspace and Enter have codes below 32, so they get
        // through. A typed "-" or "$" is swallowed here.
        if (!t.isEmpty() && t[0].unicode() >= 32 && !(t[0] >= '0' && t[0] <= '9') &&
            !(k->modifiers() & Qt::ControlModifier))
            return true;
    }
    return TKelvraDialog::eventFilter(watched, event);
}

void TwKvMessage::showEvent(QShowEvent* e)
{
    TKelvraDialog::showEvent(e);
    if (mode_ == mmMessage) {
        // Without a default button the first one found takes the focus, so the box can be answered
        // from the keyboard.
        if (QPushButton* b = DefaultButton() ? DefaultButton() : pnButtons->findChild<QPushButton*>())
            b->setFocus();
    } else if (mode_ == mmList) {
        cbParameterList->setFocus();
    } else if (mode_ == mmCheck) {
        cbParameter->setFocus();
    } else if (mode_ >= mmText) {
        edParameter->setFocus();
        // Typing replaces the suggested value at once.
        edParameter->selectAll();
    } else {
        (mode_ == mmPasswordChange ? edOldPassword : edPassword)->setFocus();
    }
}

// Makes a box ready to be shown, which the caller owns and may still adjust. The help context goes
// in before the buttons, since the help button copies it.
std::unique_ptr<TwKvMessage> CreateMessageBox(const QString& headline, const QString& text,
                                              TMessageBoxMode mode, TMessageBoxKind kind,
                                              TMessageBoxButtons buttons, int helpContext, int x, int y)
{
    auto box = std::make_unique<TwKvMessage>(KvMainWindow());
    box->SetHelpContext(helpContext);
    box->SetKind(kind);
    box->SetButtons(buttons);
    box->SetMessageText(text);
    box->SetButtonAlign(MessageBoxButtonAlign);
    box->SetMode(mode);
    // An empty headline stands for the default one of the kind.
    box->SetHeadline(headline.isEmpty() ? MessageBoxDefaultHeadline(kind) : headline);
    // Both coordinates must be zero or more; with 100 and -1, for example, the box goes over the
    // main window.
    if (x >= 0 && y >= 0)
        box->PlaceAt(QPoint(x, y));
    else
        box->PlaceOverMainWindow();
    return box;
}

// The default button is set after the box is made, which builds its buttons a second time.
int ShowMessageBoxWithDetails(const QString& headline, const QString& text, const QStringList& details,
                              const QString& question, TMessageBoxKind kind, TMessageBoxButtons buttons,
                              TMessageBoxButton defaultButton)
{
    auto box = CreateMessageBox(headline, text, mmMessage, kind, buttons, 0);
    box->SetDefaultButton(defaultButton);
    box->SetDetails(details, question);
    box->PlaceOverMainWindow(); // again, at the size the view gave it
    return KvShowModal(*box);
}

int ShowMessageBoxEx(const QString& headline, const QString& text, TMessageBoxKind kind,
                     TMessageBoxButtons buttons, int helpContext, int x, int y)
{
    auto box = CreateMessageBox(headline, text, mmMessage, kind, buttons, helpContext, x, y);
    return KvShowModal(*box);
}

int ShowMessageBox(const QString& headline, const QString& text, TMessageBoxKind kind,
                   TMessageBoxButtons buttons, int helpContext)
{
    // The negative coordinates ask for the place over the main window.
    return ShowMessageBoxEx(headline, text, kind, buttons, helpContext, -1, -1);
}

int ShowMessageBoxAt(const QString& text, TMessageBoxKind kind, TMessageBoxButtons buttons,
                     int helpContext, int x, int y)
{
    // The headline is left empty, so the kind supplies it.
    return ShowMessageBoxEx({}, text, kind, buttons, helpContext, x, y);
}

// Shows the given value for editing. It returns false and leaves the value alone unless the box
// ends with mrOk.
bool AskIntegerBox(const QString& headline, const QString& text, const QString& caption,
                   int& value, int helpContext)
{
    auto box = CreateMessageBox(headline, text, mmInteger, mkCustom, {bnOk, bnCancel}, helpContext);
    box->txParameter->setText(caption);
    box->edParameter->setText(QString::number(value));
    if (KvShowModal(*box) != mrOk)
        return false;
    // Decimal, or hexadecimal after "$" (which only pasting brings in).
    int v = 0;
    // Blanks around a pasted number are dropped first. Text that TryStrToInt refuses counts as 0
    // and is still reported as confirmed.
    value = TryStrToInt(QStringToAnsi(box->edParameter->text().trimmed()), v) ? v : 0;
    return true;
}

// Writes the index only after mrOk, so a cancelled box leaves the caller's choice as it was.
bool ChooseFromListBox(const QString& headline, const QString& text,
                       const QString& caption, const QStringList& items, int& index, int helpContext)
{
    auto box = CreateMessageBox(headline, text, mmList, mkCustom, {bnOk, bnCancel}, helpContext);
    box->txParameter->setText(caption);
    box->cbParameterList->addItems(items);
    // Comes after addItems, since a filled list selects its first entry by itself. An index
    // outside the list, such as 5 with three items, leaves nothing selected.
    box->cbParameterList->setCurrentIndex(index >= 0 && index < items.size() ? index : -1);
    if (KvShowModal(*box) != mrOk)
        return false;
    // Gives -1 when the box was confirmed with nothing selected, so callers must check for it
    // before using the index.
    index = box->cbParameterList->currentIndex();
    return true;
}
