/*
 * Turns a language's attribute table into live attributes: each row is created, appended to table_
 * at the index its id names, and tied to its token kinds and standard index.
 */
#include "highlighters/TxHighlighterFamily.h"
#include <stdexcept>

void TTxFamilyHighlighter::AddAttributes(std::initializer_list<TTxAttributeSpec> table)
{
    MapKind(info_.lineEndKind, nullptr);
    for (const TTxAttributeSpec& spec : table) {
        // table_.size() is the index the next attribute will get, so a repeated or skipped id
        // throws before that row creates anything.
        if (spec.id != static_cast<int>(table_.size()))
            throw std::logic_error(std::string("attribute table out of order at ") + spec.name);
        TTxHighlighterAttributes* attr = AddAttribute(spec.name, spec.fore, spec.style, spec.back, spec.registered);
        table_.push_back(attr);
        for (int kind : spec.kinds)
            MapKind(kind, attr);
        MapStandard(spec.standard, attr);
    }
}
