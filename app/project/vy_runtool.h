// Running an external tool on a file: the placeholders of its command lines, the three run
// modes, the collected output and the message list, and the line number named in a message.
// Command lines, output and messages are bytes in the ANSI code page.
#pragma once
#include "shared/kl_procs.h"

#include <functional>
#include <set>
#include <string>
#include <vector>

class TEditorTool;
class TStrings;

// The folder a tool runs in on the file: the file's own; for a name without one, the program's
// current folder.
std::string ToolFolder(const std::string& fileName);

// The placeholders of a command line for the file, in the order they are tried.
std::vector<TPlaceholder> ToolPlaceholders(const std::string& fileName);

// The commands the tool's lines give for the file, in order: each line split and filled in; a
// line with nothing to run gives no arguments. Exactly what RunToolCommands runs.
std::vector<std::vector<std::string>> ToolCommands(const TEditorTool& tool, const std::string& fileName);

// The arguments as one line for the message list, quoted where a blank or quote needs it.
std::string ArgumentsText(const std::vector<std::string>& args);

// Console output is UTF-8 here: it becomes ANSI; bytes that are no UTF-8 stay as they are, and
// characters the code page lacks become "?".
std::string ConsoleToAnsi(const std::string& bytes);

// Runs one command in the tool's mode in the folder given; -1 when it cannot start (also when
// the folder is missing). cancelled reports an Escape or a true cancel query.
struct TToolRunner {
    virtual ~TToolRunner() = default;
    virtual int Run(const TEditorTool& tool, const std::vector<std::string>& args, const std::string& folder,
                    std::string& captured, const TCancelQuery& cancel, bool& cancelled);
};

struct TToolRunResult {
    bool newTab = false;    // the output goes to a new untitled tab
    std::string output;     // CR LF separated
    bool cancelled = false; // Escape (or the cancel query) ended a command
};

// Runs the tool's command lines one after the other on the file, reporting progress in messages
// (repainted through repaint) and, unless the output goes to a new tab, leaving the cleaned
// output there. Stops at the first command that fails or is cancelled; runs nothing, and says so,
// when the file's folder does not exist.
TToolRunResult RunToolCommands(const TEditorTool& tool, const std::string& fileName, TStrings& messages,
                               const std::function<void()>& repaint, const TCancelQuery& cancel = {},
                               TToolRunner* runner = nullptr);

// The cleaned output for the message list: lines trimmed, tabs as two blanks, empty lines and
// repeats of the line before dropped.
void AddCleanedOutput(const std::string& output, TStrings& messages);

// The line number of the first parenthesised group holding a number above 0, optionally
// followed by "," and a column ("a.pas(12)", "b.pas(5,3)"); 0 when there is none.
int MessageLineNumber(const std::string& message);

// Asks before a project's commands run: a project file from elsewhere brings command lines, or a
// main file that the user's own tool for its extension then runs, and F9 would run them unasked.
// The question shows how many commands run, the folder they run in and each command numbered, as
// it will run on the main file (placeholders filled in); what the user agreed to, edited or
// created in this run of the program is trusted, whichever project file holds it, as long as the
// same commands run in the same folder: the same text on another main file is another command.
class TProjectToolTrust {
public:
    // True when trusted or the user agrees; the answer Yes is remembered for this run. "Nein"
    // is the default answer. ownTool: the tool is one of the user's own, which needs no question
    // on a main file the user named. A folder that does not exist is told instead, and false.
    bool Confirm(const TEditorTool& tool, const std::string& fileName, bool ownTool = false);
    void Trust(const TEditorTool& tool, const std::string& fileName);
    // The user named this main file (a new project, or the main file set in its properties).
    void TrustMainFile(const std::string& fileName) { trustedMainFiles_.insert(fileName); }
    static std::string Key(const TEditorTool& tool, const std::string& fileName);

private:
    std::set<std::string> trusted_;
    std::set<std::string> trustedMainFiles_;
};
