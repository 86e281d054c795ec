// The program's loadable modules (the presenters, the PNG encoder): loaded when first needed, so
// that a run that needs none of them loads none of the libraries they bring.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

// The entries of a module are the only symbols it exports.
#define FOURIER_MODULE_ENTRY extern "C" __attribute__((visibility("default")))

namespace fourier {

// Where the program lives, for finding its modules: ProgramDirectory, or a stand-in.
using DirectoryLookup = std::function<std::optional<std::string>()>;

// The address of a module's entry, the module loaded beside the program or from the installed
// module folder; null (with a line on standard error) when it cannot be loaded: missing,
// damaged, or with the program's own folder unknown (then no module is loaded at all, never one
// from the current folder). A module is never closed: its objects live to the end of the run.
void* ModuleEntry(const char* module, const char* entry);
// The same with the program's folder found by `program_directory`.
void* ModuleEntry(const char* module, const char* entry, const DirectoryLookup& program_directory);

// ModuleEntry as a pointer to the entry's function type, looked up once.
template <typename Entry>
Entry* LoadEntry(const char* module, const char* entry) {
  static void* const found = ModuleEntry(module, entry);
  return reinterpret_cast<Entry*>(found);
}

// Where the module is looked for, in order, for a program in `program_directory`: beside it
// (the build tree), then in the installed module folder relative to it; nowhere without one.
std::vector<std::string> ModulePaths(const char* module,
                                     const std::optional<std::string>& program_directory);

// Whether the file holds all that its ELF headers place in it: the program headers, each
// segment's bytes and the section header table end within the file (a module cut short, by an
// interrupted copy or a full disk, would be mapped past its end and fault when that page is
// read). Else false with the reason ("it is cut short: 102400 bytes of 273576").
bool ModuleIsWhole(const std::string& path, std::string& reason);

}  // namespace fourier
