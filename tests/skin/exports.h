#pragma once

#include <set>
#include <string>

struct Symbol
{
    char type; // nm's letter: T, D, B, R strong; V, W weak (Windows: T for every export)
    std::string name;
    bool operator<(const Symbol &other) const { return name < other.name; }
};

// The symbols the module exports, with demangled names: on Linux the defined ones of its dynamic
// symbol table (nm -D), on Windows the names of its export directory.
std::set<Symbol> exportedSymbols();

// The names of the entry the module exports: EntryPoint, and on Windows also EntryPointW, the
// name rundll32 looks for first (both undecorated).
const std::set<std::string> &entryPointNames();
