// The program's paths: Windows rules ("\" separators, a drive colon makes a
// path absolute, double-byte characters of the system code page are one
// character) over the host layer's mapping (platform/os/files.h), where the
// host's root is the drive "Z:".
#pragma once

#include <string>
#include <string_view>


// The process's base directory, always ending with a separator; taken from
// the current directory on first use.
std::string GetBaseDirectory();
// Empty: no change. A path in double quotes is a program path: the base
// becomes its folder. Otherwise the path itself, with a separator appended.
void SetBaseDirectory(std::string_view path);
void SetBaseDirectoryFromCurrent();

// Absolute form of a program path: a network path or one holding ":" stays as
// it is; anything else is joined to the base directory with its leading "."
// and ".." steps resolved. Every "/" becomes "\".
std::string NormalizePath(std::string_view path);

// Drops the last component, keeping the separator before it: 0 changed,
// 1 nothing to remove (empty path, a root such as Z:\, a network share).
int RemoveLastPathComponent(std::string& path);

// The text after the last "\" or "/" (the whole path without one).
std::string GetPathFileName(std::string_view path);
// The text after the last "." of the file name; empty without one.
std::string GetPathExtension(std::string_view path);
// Single-byte characters lower-cased (ASCII); double-byte characters kept.
void LowerCasePath(std::string& path);

// A new empty temporary file "ZNE....tmp" in the system's temporary folder:
// 0 and its path, or 2.
int MakeTempFileName(std::string& out);

// True when the byte at `index` starts a double-byte character of the
// system code page (the byte after it is then never a separator).
bool IsLeadByteAt(std::string_view path, std::size_t index);

