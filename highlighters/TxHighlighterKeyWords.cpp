// The user's keyword list of the configurable highlighters in the settings store.
#include "highlighters/TxHighlighterKeyWords.h"

// Loads and saves a keyword list as one text value in the settings store. Reading and writing use
// the same value name, so a list comes back when root and path are the same.
bool ReadKeyWordsFromRegistry(TStringList& keyWords, TTxRegistryRoot root, const std::string& keyPath)
{
    TTxRegistry reg(root);
    if (!reg.OpenKeyReadOnly(keyPath))
        return false;
    if (reg.ValueExists("KeyWords"))
        keyWords.SetText(reg.ReadString("KeyWords"));
    return true;
}

bool WriteKeyWordsToRegistry(const TStringList& keyWords, TTxRegistryRoot root, const std::string& keyPath)
{
    TTxRegistry reg(root);
    // Returns before anything is written if the key cannot be opened.
    if (!reg.OpenKey(keyPath, true))
        return false;
    reg.WriteString("KeyWords", keyWords.Text());
    return true;
}
