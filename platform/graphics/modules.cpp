// The program's loadable modules, found beside it in the build tree or in the installed folder.
#include "platform/graphics/modules.hpp"

#include <dlfcn.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "platform/files/files.hpp"

namespace fourier {

void* ModuleEntry(const char* module, const char* entry) {
  // The build tree keeps the modules beside the program.
  const std::string directory = ProgramDirectory().value_or(".");
  const std::string beside = directory + "/" + module;
  const std::string installed = directory + "/" FOURIER_MODULE_DIR "/" + module;
  for (const std::string& path : {beside, installed}) {
    if (access(path.c_str(), F_OK) != 0) continue;
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
      std::fprintf(stderr, "fourier: %s\n", dlerror());
      return nullptr;
    }
    return dlsym(handle, entry);
  }
  std::fprintf(stderr, "fourier: the module %s is missing\n", module);
  return nullptr;
}

}  // namespace fourier
