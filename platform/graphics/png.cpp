// Pictures saved as PNG files, written into new files and renamed.
#include "platform/graphics/png.hpp"

#include "platform/files/files.hpp"
#include "platform/text_console/quoted.hpp"

#include <cstdio>
#include <optional>

namespace fourier {

bool WritePng(const std::string& path, const Screen& screen, std::string& error) {
  const std::string png = EncodePng(screen.pixels(), kScreenWidth, kScreenHeight);
  if (png.empty()) {
    error = "cannot encode the picture for " + Quoted(path);
    return false;
  }
  // Written into a new file beside the target and renamed, so that a reader never sees half a
  // picture.
  std::string reason;
  std::optional<ReplacingFile> file = ReplacingFile::Create(path, reason);
  if (file && file->Commit(png, reason)) return true;
  error = "cannot save " + Quoted(path) + ": " + reason;
  return false;
}

std::string PictureFileName(std::string_view name) {
  const bool named_kind = name.find('-') != std::string_view::npos;
  return (named_kind ? "" : "picture-") + std::string(name) + ".png";
}

void PictureSaver::PictureFinished(const Screen& screen, std::string_view name) {
  std::string error;
  const std::string path = directory_ + "/" + PictureFileName(name);
  if (!WritePng(path, screen, error)) {
    std::fprintf(stderr, "fourier: %s\n", error.c_str());
    all_saved_ = false;
  }
}

bool PrepareDirectory(const std::string& directory, std::string& error, std::string_view contents) {
  if (directory.empty()) {
    error = "the directory for the " + std::string(contents) + " is empty";
    return false;
  }
  std::string reason;
  switch (PrepareWritableDirectory(directory, reason)) {
    case DirectoryProblem::kNone:
      return true;
    case DirectoryProblem::kCannotMake:
      error = "cannot make the directory " + Quoted(directory) + ": " + reason;
      break;
    case DirectoryProblem::kNotADirectory:
      error = Quoted(directory) + " is not a directory";
      break;
    case DirectoryProblem::kCannotWriteIn:
      error = "cannot write in " + Quoted(directory) + ": " + reason;
      break;
  }
  return false;
}

}  // namespace fourier
