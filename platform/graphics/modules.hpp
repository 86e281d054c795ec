// The program's loadable modules (the presenters, the PNG encoder): loaded when first needed, so
// that a run that needs none of them loads none of the libraries they bring.
#pragma once

// The entries of a module are the only symbols it exports.
#define FOURIER_MODULE_ENTRY extern "C" __attribute__((visibility("default")))

namespace fourier {

// The address of a module's entry, the module loaded beside the program or from the installed
// module folder; null (with a line on standard error) when it cannot be loaded. A module is
// never closed: its objects live to the end of the run.
void* ModuleEntry(const char* module, const char* entry);

// ModuleEntry as a pointer to the entry's function type, looked up once.
template <typename Entry>
Entry* LoadEntry(const char* module, const char* entry) {
  static void* const found = ModuleEntry(module, entry);
  return reinterpret_cast<Entry*>(found);
}

}  // namespace fourier
