// Groups for tests of group write bits: one that lets others in, and the user's private one.
#pragma once
#include <grp.h>
#include <pwd.h>
#include <string>
#include <unistd.h>
#include <vector>

// Gives the file a group that is not the user's private one; false where the test cannot.
inline bool GiveSharedGroup(const std::string& path)
{
    if (::geteuid() == 0)
        return ::chown(path.c_str(), static_cast<uid_t>(-1), 65534) == 0; // nogroup
    std::vector<gid_t> groups(static_cast<std::size_t>(::getgroups(0, nullptr)));
    groups.resize(static_cast<std::size_t>(::getgroups(static_cast<int>(groups.size()), groups.data())));
    for (const gid_t g : groups)
        if (g != ::getegid() && ::chown(path.c_str(), static_cast<uid_t>(-1), g) == 0)
            return true;
    const passwd* pw = ::getpwuid(::geteuid());
    const group* gr = ::getgrgid(::getegid());
    return pw && gr && std::string(pw->pw_name) != gr->gr_name; // a primary group of many
}

// Whether the user's primary group is named as the user and lists no members, as the groups
// that account tools make for each user are; what the test's files get by default.
inline bool HasPrivateGroup()
{
    const passwd* pw = ::getpwuid(::geteuid());
    const group* gr = pw ? ::getgrgid(pw->pw_gid) : nullptr;
    return gr && pw->pw_gid == ::getegid() && std::string(pw->pw_name) == gr->gr_name && !gr->gr_mem[0];
}
