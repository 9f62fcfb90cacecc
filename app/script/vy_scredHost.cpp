// The host routines of scripts and the tag stripper.
#include "app/script/vy_scred.h"
#include "components/ScriptEngine.h"

// Tags are stripped before entities are decoded, so "&lt;b&gt;" comes out as "<b>" and is not
// taken for a tag. "a<b<c>d>e" gives "ae", the depth going 1, 2, 1, 0.
std::string DeleteHTMLTags(std::string_view text)
{
    std::string plain;
    plain.reserve(text.size());
    int depth = 0;
    for (char c : text) {
        if (c == '<')
            ++depth;
        else if (c == '>')
            depth = depth > 0 ? depth - 1 : 0;
        else if (depth == 0)
            plain += c;
    }
    static constexpr std::pair<std::string_view, char> kEntities[] = {
        {"&nbsp;", ' '}, {"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}};
    std::string out;
    out.reserve(plain.size());
    std::string_view rest(plain);
    for (std::size_t i = 0; i < plain.size();) {
        bool replaced = false;
        if (plain[i] == '&') {
            for (const auto& [name, ch] : kEntities) {
                // The comparison is exact in case, and substr is cut at the end of the text, so a
                // lone "&" at the end does not match.
                if (rest.substr(i, name.size()) == name) {
                    out += ch;
                    i += name.size();
                    replaced = true;
                    break;
                }
            }
        }
        // One byte is copied and passed, so an entity not in the table, such as "&uuml;", stays as
        // it is.
        if (!replaced)
            out += plain[i++];
    }
    return out;
}

void RegisterHostRoutines(TScriptEngine& engine, TScriptHost& host)
{
    using script::Value;
    // The lambdas keep a reference to host, so host must live as long as the engine can call these
    // routines.
    engine.AddFunction("procedure SetBuffer(const ABuffer: String);", [&host](std::vector<Value>& a) {
        host.SetBuffer(a[0].s);
        return Value();
    });
    engine.AddFunction("function GetBuffer: String;",
                       [&host](std::vector<Value>&) { return Value::Str(host.GetBuffer()); });
    engine.AddFunction("procedure NewTab;", [&host](std::vector<Value>&) {
        host.NewTab();
        return Value();
    });
    engine.AddFunction("function DeleteHTMLTags(const AText: String): String;",
                       [](std::vector<Value>& a) { return Value::Str(DeleteHTMLTags(a[0].s)); });
}
