// Translators and the language index.
#include "shared/kl_lang.h"

#include <algorithm>

TkvTranslatorList& TranslatorList()
{
    static TkvTranslatorList list;
    return list;
}

void TkvTranslatorList::SetLanguageIndex(int index)
{
    if (index >= 0 && index < LanguageCount)
        languageIndex_ = index;
}

std::string TkvTranslatorList::LanguageName(int index)
{
    switch (index) {
    case 0: return "Deutsch";
    case 1: return "English";
    default: return {};
    }
}

int TkvTranslatorList::IndexOfLanguage(const std::string& name)
{
    for (int i = 0; i < LanguageCount; ++i)
        if (LanguageName(i) == name)
            return i;
    return -1;
}

TkvTranslator::TkvTranslator(QObject* owner) : QObject(owner)
{
    TranslatorList().items_.push_back(this);
}

TkvTranslator::~TkvTranslator()
{
    auto& items = TranslatorList().items_;
    items.erase(std::remove(items.begin(), items.end(), this), items.end());
}

void TkvTranslator::Loaded()
{
    language_ = TkvTranslatorList::LanguageName(TranslatorList().LanguageIndex());
}

void TkvTranslator::AddText(const std::string& key, const std::vector<QString>& perLanguage)
{
    texts_[key] = perLanguage;
}

QString TkvTranslator::Text(const std::string& key) const
{
    auto it = texts_.find(key);
    int lang = TkvTranslatorList::IndexOfLanguage(language_);
    if (it == texts_.end() || lang < 0 || static_cast<std::size_t>(lang) >= it->second.size())
        return QString::fromStdString(key);
    return it->second[static_cast<std::size_t>(lang)];
}
