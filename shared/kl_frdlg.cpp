// Find and replace dialog.
#include "shared/kl_frdlg.h"

#include "platform/CodePage.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>

// Asks the user for search and replacement texts with their options, and hands the answer back as
// document bytes. TKvFindReplaceDialog keeps texts, options and histories between calls; its
// Execute builds a fresh TwKvSearchReplace each time, fills it from those fields, runs it through
// KvShowModal and writes the fields back only after a confirming result. Texts become QString on
// the way into the form and bytes on the way out, both by the same oem_ flag. The free functions
// here keep a history free of repeats and turn a typed line break macro into real line breaks.
std::string ExpandLineBreakMacro(const std::string& text)
{
    // A replacement holds no backslash, so one pass from the left finds what a rescan from the
    // start would.
    std::string out;
    // The macro and CR LF are both two bytes long, so the result has exactly the length of the
    // input.
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // There is no escape for the macro: two backslashes and an n give one backslash and a line
        // break. A backslash at the very end is copied as it is.
        if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == 'n') {
            out += "\r\n";
            ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

void AddToSearchHistory(TStrings& history, const std::string& text)
{
    if (text.empty())
        return;
    const std::string key = AnsiUpperCase(text);
    // Runs from the end so that a deletion does not shift entries still to be checked. Adding
    // "FOO" to "bar", "Foo" leaves "FOO", "bar": the newest spelling wins.
    for (int i = history.Count() - 1; i >= 0; --i)
        if (AnsiUpperCase(history[i]) == key)
            history.Delete(i);
    history.Insert(0, text);
}

namespace {

QPixmap SearchIcon()
{
    QPixmap pm(32, 32);
    // A new pixmap has undefined contents, so it is cleared before the drawing.
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(60, 60, 60), 3));
    p.setBrush(QColor(210, 230, 250));
    p.drawEllipse(QRectF(3, 3, 18, 18));
    // The round cap reaches 2.5 px back from (20,20), so the handle meets the rim of the lens
    // without a gap.
    p.setPen(QPen(QColor(120, 80, 40), 5, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(20, 20), QPointF(28, 28));
    return pm;
}

void FillCombo(QComboBox* combo, const TStrings& history, const std::string& text, bool oem)
{
    // Items first: adding to an empty editable combo would replace its text.
    for (int i = 0; i < history.Count(); ++i)
        combo->addItem(BytesToQString(history[i], oem));
    // The first item added to an empty combo becomes current; -1 drops that choice, so an empty
    // text shows as empty and not as the newest history entry.
    combo->setCurrentIndex(-1);
    combo->setEditText(BytesToQString(text, oem));
}

} // namespace

TwKvSearchReplace::TwKvSearchReplace(QWidget* owner) : TKelvraDialog(owner)
{
    setObjectName("wKvSearchReplace");
    setWindowTitle("Suchen");
    setMinimumWidth(416);

    auto* row = new QHBoxLayout;
    row->setSpacing(12);
    imIcon = new QLabel(pnContent);
    imIcon->setFixedSize(32, 32);
    imIcon->setPixmap(SearchIcon());
    row->addWidget(imIcon, 0, Qt::AlignTop);
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(6);
    grid->setColumnStretch(1, 1);
    row->addLayout(grid, 1);
    ContentLayout()->addLayout(row);

    auto label = [this](const char* text) { return new QLabel(QString::fromUtf8(text), pnContent); };
    auto combo = [this]() {
        auto* c = new QComboBox(pnContent);
        c->setEditable(true);
        // Enter in the field must not add items by itself; Execute keeps the history.
        c->setInsertPolicy(QComboBox::NoInsert);
        c->setMaxVisibleItems(12);
        // The history is offered in the drop-down only: an inline completion would turn a typed
        // "a" into an earlier "alpha" the moment a key accepts it.
        c->setCompleter(nullptr);
        return c;
    };
    txFindText = label("&Suchen nach:");
    cbFindText = combo();
    // The buddy makes the label's Alt key move the focus to the combo.
    txFindText->setBuddy(cbFindText);
    txReplaceText = label("&Ersetzen durch:");
    cbReplaceText = combo();
    txReplaceText->setBuddy(cbReplaceText);
    grid->addWidget(txFindText, 0, 0);
    grid->addWidget(cbFindText, 0, 1);
    grid->addWidget(txReplaceText, 1, 0);
    grid->addWidget(cbReplaceText, 1, 1);

    txOptions = label("Optionen:");
    auto* checks = new QVBoxLayout;
    checks->setSpacing(2);
    cbMatchCase = new QCheckBox("Groß-/&Kleinschreibung", pnContent);
    cbWholeWord = new QCheckBox("&Nur ganze Wörter", pnContent);
    cbPrompt = new QCheckBox("&Mit Bestätigung", pnContent);
    cbPrompt->setChecked(true);
    cbMacros = new QCheckBox("\\n = Zeilenumbruch", pnContent);
    cbMacros->setVisible(false);
    auto* promptRow = new QHBoxLayout;
    promptRow->addWidget(cbPrompt);
    promptRow->addWidget(cbMacros);
    promptRow->addStretch(1);
    checks->addWidget(cbMatchCase);
    checks->addWidget(cbWholeWord);
    checks->addLayout(promptRow);
    grid->addWidget(txOptions, 2, 0, Qt::AlignTop);
    grid->addLayout(checks, 2, 1);

    // Each pair of radio buttons on its own panel, so the pairs choose independently.
    auto radioPanel = [&](int r, const char* caption, QLabel*& text, QWidget*& panel, QRadioButton*& off,
                          const char* offText, QRadioButton*& on, const char* onText) {
        text = label(caption);
        panel = new QWidget(pnContent);
        auto* h = new QHBoxLayout(panel);
        h->setContentsMargins(0, 0, 0, 0);
        off = new QRadioButton(QString::fromUtf8(offText), panel);
        on = new QRadioButton(QString::fromUtf8(onText), panel);
        // The shared minimum width lines up the second buttons of the three rows.
        off->setMinimumWidth(130);
        // One button of each pair starts checked, so a pair has a choice from the beginning and
        // ControlOptions need only ask the second one.
        off->setChecked(true);
        h->addWidget(off);
        h->addWidget(on);
        h->addStretch(1);
        grid->addWidget(text, r, 0);
        grid->addWidget(panel, r, 1);
    };
    radioPanel(3, "Richtung:", txDirection, pnDirection, rbDown, "&vorwärts", rbUp, "&rückwärts");
    radioPanel(4, "Bereich:", txArea, pnArea, rbWholeText, "&Gesamter Text", rbSelectedText,
               "mark&ierter Text");
    radioPanel(5, "Beginn:", txStart, pnStart, rbCursor, "Ab &Cursor", rbTop, "&Textanfang");
    ContentLayout()->addStretch(1);

    // As the default button this one answers Enter in the text fields, so replacing everything
    // takes a deliberate press of the other button.
    btOk = AddButton("OK", mrOk, true, false);
    btReplaceAll = AddButton("&Alles ersetzen", mrAll);
    btCancel = AddButton("Abbrechen", mrCancel, false, true);
}

void TwKvSearchReplace::SetVariant(int variant)
{
    // Any value but 1 means find, the same test Execute uses. Call this before placing the form,
    // because hidden controls change its size.
    const bool replace = variant == 1;
    setWindowTitle(replace ? "Text ersetzen" : "Text Suchen");
    txReplaceText->setVisible(replace);
    cbReplaceText->setVisible(replace);
    btReplaceAll->setVisible(replace);
    // Hiding keeps the check mark, and ControlOptions still reads it, so froPrompt passes through
    // a find call unchanged.
    cbPrompt->setVisible(replace);
}

void TwKvSearchReplace::showEvent(QShowEvent* e)
{
    TKelvraDialog::showEvent(e);
    cbFindText->setFocus(Qt::OtherFocusReason);
    // Focus given with this reason does not select the text by itself.
    cbFindText->lineEdit()->selectAll();
}

void TwKvSearchReplace::SetOptions(TKvFindReplaceOptions options, TKvFindReplaceOptions disabled)
{
    cbMatchCase->setChecked(options.Contains(froMatchCase));
    cbWholeWord->setChecked(options.Contains(froWholeWord));
    cbPrompt->setChecked(options.Contains(froPrompt));
    (options.Contains(froBackwards) ? rbUp : rbDown)->setChecked(true);
    (options.Contains(froSelectedOnly) ? rbSelectedText : rbWholeText)->setChecked(true);
    (options.Contains(froEntireScope) ? rbTop : rbCursor)->setChecked(true);

    cbMatchCase->setEnabled(!disabled.Contains(froMatchCase));
    cbWholeWord->setEnabled(!disabled.Contains(froWholeWord));
    cbPrompt->setEnabled(!disabled.Contains(froPrompt));
    // Runs after the options were applied and overrides them. With froBackwards both set and
    // disabled, rbUp is checked first, then rbDown is forced and both are locked, so
    // ControlOptions reports no froBackwards. Disabling froEntireScope works the other way: rbTop
    // is forced, and the option comes back set even if the caller left it out.
    auto lock = [&](TKvFindReplaceOption o, QRadioButton* forced, QRadioButton* other) {
        if (!disabled.Contains(o))
            return;
        forced->setChecked(true);
        forced->setEnabled(false);
        other->setEnabled(false);
    };
    lock(froBackwards, rbDown, rbUp);
    lock(froSelectedOnly, rbWholeText, rbSelectedText);
    lock(froEntireScope, rbTop, rbCursor);

    cbMacros->setVisible(options.Contains(froMacros));
    // The macro is off at each call, so a typed backslash and n stay literal until the user asks
    // for the conversion.
    cbMacros->setChecked(false);
}

TKvFindReplaceOptions TwKvSearchReplace::ControlOptions() const
{
    // Starts from an empty set and counts disabled and hidden controls as well, so forced choices
    // are reported too.
    TKvFindReplaceOptions o;
    if (cbMatchCase->isChecked()) o.Include(froMatchCase);
    if (cbWholeWord->isChecked()) o.Include(froWholeWord);
    if (cbPrompt->isChecked()) o.Include(froPrompt);
    if (rbUp->isChecked()) o.Include(froBackwards);
    if (rbSelectedText->isChecked()) o.Include(froSelectedOnly);
    if (rbTop->isChecked()) o.Include(froEntireScope);
    return o;
}

TKvFindReplaceDialog::TKvFindReplaceDialog(QObject* owner, int variant, QString headline)
    : QObject(owner), headline_(std::move(headline)), variant_(variant)
{
}

bool TKvFindReplaceDialog::Execute()
{
    TwKvSearchReplace form(KvMainWindow());
    form.SetHeadline(headline_);
    form.SetVariant(variant_);
    FillCombo(form.cbFindText, findHistory_, findText_, oem_);
    if (variant_ == 1)
        FillCombo(form.cbReplaceText, replaceHistory_, replaceText_, oem_);
    form.SetOptions(options_, disabledOptions_);
    // Comes after the texts, variant and options, which decide the size being centred.
    form.PlaceOverMainWindow();

    const int result = KvShowModal(form);
    // Leaving here keeps every field as it was before the call.
    if (result != mrOk && result != mrAll)
        return false;

    TKvFindReplaceOptions chosen = form.ControlOptions();
    // The set was built anew from the controls, so froReplaceAll from an earlier call does not
    // linger after a plain OK.
    if (result == mrAll)
        chosen.Include(froReplaceAll);
    // froMacros is the caller's to offer on each call: it is not handed back.
    options_ = chosen;

    auto toBytes = [this](const QString& s) { return oem_ ? QStringToOem(s) : QStringToAnsi(s); };
    findText_ = toBytes(form.cbFindText->currentText());
    AddToSearchHistory(findHistory_, findText_);
    // A find call empties the replacement text; the history call below then does nothing, as it
    // skips empty texts.
    replaceText_ = variant_ == 1 ? toBytes(form.cbReplaceText->currentText()) : std::string();
    AddToSearchHistory(replaceHistory_, replaceText_);
    if (form.cbMacros->isChecked()) {
        // The histories keep what the user typed.
        findText_ = ExpandLineBreakMacro(findText_);
        replaceText_ = ExpandLineBreakMacro(replaceText_);
    }
    return true;
}

// Variant 0 shows the form without its replace controls, so mrAll has no visible button and
// confirming means OK.
TKvFindDialog::TKvFindDialog(QObject* owner)
    : TKvFindReplaceDialog(owner, 0, QStringLiteral("Geben Sie das gewünschte Suchmuster ein."))
{
}

// Variant 1 adds the replacement field, its history and the button that sets froReplaceAll.
TKvReplaceDialog::TKvReplaceDialog(QObject* owner)
    : TKvFindReplaceDialog(owner, 1, QStringLiteral("Geben Sie das gewünschte Suchmuster und den Ersetzungstext ein."))
{
}
