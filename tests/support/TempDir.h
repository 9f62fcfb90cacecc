// A temporary folder that removes itself, for tests that write files.
#pragma once
#include <QTemporaryDir>
#include <dirent.h>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

class TempDir {
public:
    TempDir() : dir_(QDir::tempPath() + "/tessivo-test-XXXXXX") {}
    std::string Path() const { return dir_.path().toStdString(); }
    std::string File(const std::string& name) const { return Path() + "/" + name; }

    // Writes bytes to a file in the folder and returns its full name.
    std::string Write(const std::string& name, const std::string& bytes) const
    {
        std::string f = File(name);
        std::ofstream out(f, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        return f;
    }

    static std::string Read(const std::string& fileName)
    {
        std::ifstream in(fileName, std::ios::binary);
        std::ostringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }

    // The names in a folder as the system gives them (bytes), without "." and "..".
    static std::set<std::string> Entries(const std::string& folder)
    {
        std::set<std::string> names;
        if (DIR* d = opendir(folder.c_str())) {
            while (dirent* e = readdir(d))
                if (std::string(e->d_name) != "." && std::string(e->d_name) != "..")
                    names.insert(e->d_name);
            closedir(d);
        }
        return names;
    }

private:
    QTemporaryDir dir_;
};
