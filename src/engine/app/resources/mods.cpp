#include "app/resources/mods.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <span>
#include <system_error>
#include <unordered_map>

#include "app/rom/rom_archive.h"
#include "core/debug_log.h"
#include "core/read_file.h"

namespace tamrok {
namespace fs = std::filesystem;
namespace {

// What marks a folder as a mod's root, for a zip that holds the mod inside one top folder: the
// mod's name file and the resource archive's own top folders, whose names the loader asks for.
constexpr std::string_view kRootMarkers[] = {"mod.toml", "tables/", "text/",      "gfx/",  "raw/",
                                             "scripts/", "audio/",  "materials/", "maps/", "gb/"};

// A mod that is a folder, read afresh on every call.
class FolderMod final : public ModPack {
 public:
  FolderMod(std::string path_, std::string name_) : ModPack(std::move(path_), std::move(name_)) {}

  std::optional<std::vector<std::uint8_t>> read(const std::string& file) const override {
    if (!mod_file_name_safe(file)) return std::nullopt;
    // A member that a link carries out of the mod (tables/items.csv -> /etc/passwd, raw -> ..)
    // is not the mod's to give, as a zip member naming a path outside the archive is not. The
    // loader asks for hundreds of names under a linked folder: the link is named once, with
    // their count (refusals).
    if (const std::optional<std::string> link = link_out(file)) {
      ++links_out_[*link];
      return std::nullopt;
    }
    const fs::path full = fs::path(path) / file;
    UserFile member = read_user_file(full.string(), kModFileLimit);
    // A file the loader merely asks after is usually missing; one that is there and still
    // cannot be had (too large, not a regular file) deserves a word.
    if (member.state == FileRead::kRefused) {
      debug_log::warnf("mod", "%s", printable(member.reason).c_str());
    }
    if (member.state != FileRead::kRead) return std::nullopt;
    return std::move(member.bytes);
  }

  std::vector<std::string> refusals() const override {
    std::vector<std::string> lines;
    for (const auto& [link, count] : links_out_) {
      std::string line =
          printable((fs::path(path) / link).string()) + " leaves the mod folder: not read";
      if (count > 1) line += " (" + std::to_string(count) + " files asked for through it)";
      if (count == 0) line += " (a linked folder)";
      lines.push_back(std::move(line));
    }
    return lines;
  }

  std::vector<std::string> files() const override {
    std::vector<std::string> names;
    std::error_code ec;
    const fs::path root(path);
    // Folder links are not followed (a link cycle would never end); the walk stops quietly at
    // the first error and keeps what it found.
    for (fs::recursive_directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec)) {
      std::error_code file_ec;
      std::string name = it->path().lexically_relative(root).generic_string();
      // A linked folder that leads out of the mod offers nothing, and says so once.
      if (it->is_symlink(file_ec) && it->is_directory(file_ec) && link_out(name)) {
        links_out_.try_emplace(name, 0);
      }
      if (!it->is_regular_file(file_ec)) continue;
      names.push_back(std::move(name));
    }
    std::sort(names.begin(), names.end());
    return names;
  }

 private:
  // The first part of `file` (a folder on its way, or the file itself) whose real place lies
  // outside the mod folder; nothing when it stays inside or the folder cannot be resolved.
  std::optional<std::string> link_out(const std::string& file) const {
    std::error_code ec;
    const fs::path root = fs::canonical(path, ec);
    if (ec) return std::nullopt;
    fs::path part;
    for (const fs::path& piece : fs::path(file)) {
      part /= piece;
      const fs::path real = fs::weakly_canonical(fs::path(path) / part, ec);
      if (ec) return std::nullopt;
      const fs::path inside = real.lexically_relative(root);
      if (inside.empty() || *inside.begin() == "..") return part.generic_string();
    }
    return std::nullopt;
  }

  mutable std::map<std::string, int> links_out_;  // link -> names asked for through it
};

// A mod that is a zip, held in memory and unpacked member by member on demand.
class ZipMod final : public ModPack {
 public:
  static std::unique_ptr<ZipMod> open(const std::string& path, std::string* error) {
    std::unique_ptr<ZipMod> mod(new ZipMod(path, fs::path(path).stem().string()));
    const auto fail = [&](const std::string& why) {
      if (error) *error = path + ": not a readable zip (" + why + ")";
      return nullptr;
    };
    std::string why;
    mod->bytes_ = tamrok::read_file(path, kModArchiveLimit, &why);
    if (mod->bytes_.empty()) return fail(why.empty() ? "empty file" : why);
    if (container_of(mod->bytes_) != Container::zip) return fail("no zip signature");
    ArchiveLimits limits;
    limits.member = kModFileLimit;
    mod->zip_ = PackedArchive::open(mod->bytes_, limits, &why);
    if (!mod->zip_) return fail(why);
    mod->prefix_ = mod->find_prefix();
    mod->warn_unsafe_names();
    // One index of the members by name, made once: the loader asks for hundreds of files, and
    // a search of every member per request would grow with the square of a big mod.
    const std::vector<ArchiveMember>& members = mod->zip_->members();
    mod->index_.reserve(members.size());
    for (std::size_t i = 0; i < members.size(); ++i) {
      mod->index_.emplace(mod_name_key(members[i].name), i);  // the first of equal names wins
    }
    return mod;
  }

  std::optional<std::vector<std::uint8_t>> read(const std::string& file) const override {
    if (!mod_file_name_safe(file)) return std::nullopt;
    const auto found = index_.find(mod_name_key(prefix_ + file));
    if (found == index_.end()) return std::nullopt;
    std::string why;
    std::optional<std::vector<std::uint8_t>> bytes = zip_->extract(found->second, &why);
    if (bytes) return bytes;
    // Once the archive's unpacking budget is spent every later member fails alike: the first is
    // named with the reason, the rest would repeat it.
    if (zip_->over_budget()) {
      if (budget_said_) return bytes;
      budget_said_ = true;
      why += " (" + zip_->members()[found->second].name + " and later members are not read)";
    }
    debug_log::warnf("mod", "%s: %s", path.c_str(), why.c_str());
    return bytes;
  }

  std::vector<std::string> files() const override {
    std::vector<std::string> names;
    for (const ArchiveMember& member : zip_->members()) {
      if (!member.name.starts_with(prefix_)) continue;
      std::string name = member.name.substr(prefix_.size());
      // A name that would lead out of the mod is nothing the mod can offer.
      if (mod_file_name_safe(name)) names.push_back(std::move(name));
    }
    std::sort(names.begin(), names.end());
    return names;
  }

 private:
  ZipMod(std::string path_, std::string name_) : ModPack(std::move(path_), std::move(name_)) {}

  // A zip made by compressing a folder holds that folder as its single top level: then the
  // folder is the mod's root, provided it looks like one.
  std::string find_prefix() const {
    const std::vector<std::string> names = files();  // prefix_ is still empty
    if (names.empty() || std::find(names.begin(), names.end(), "mod.toml") != names.end()) {
      return {};
    }
    const std::size_t slash = names.front().find('/');
    if (slash == std::string::npos) return {};
    const std::string candidate = names.front().substr(0, slash + 1);
    // A mod's own folder is never its wrapper: a mod of Game Boy files alone holds "gb/maps/".
    for (const std::string_view marker : kRootMarkers) {
      if (candidate == marker) return {};
    }
    bool marked = false;
    for (const std::string& name : names) {
      if (!name.starts_with(candidate)) return {};
      for (const std::string_view marker : kRootMarkers) {
        if (std::string_view(name).substr(candidate.size()).starts_with(marker)) marked = true;
      }
    }
    return marked ? candidate : std::string();
  }

  // Members whose names lead out of the mod ("../x", "/etc/x", "C:x") are never offered; each is
  // named once here, since a modder sees otherwise only that the file changed nothing.
  void warn_unsafe_names() const {
    std::vector<std::string> refused;
    for (const ArchiveMember& member : zip_->members()) {
      // The top folder's own entry leaves an empty name, which is no file.
      if (!member.name.starts_with(prefix_) || member.name.size() == prefix_.size()) continue;
      if (!mod_file_name_safe(member.name.substr(prefix_.size()))) {
        refused.push_back(member.name + ": refused, its name leads out of the mod");
      }
    }
    debug_log::warn_lines("mod", path, refused);
  }

  std::vector<std::uint8_t> bytes_;     // the whole archive; the reader works on it
  std::unique_ptr<PackedArchive> zip_;  // its position moves as reads unpack (one thread only)
  std::string prefix_;                  // empty, or one top folder name and '/'
  std::unordered_map<std::string, std::size_t> index_;  // lower-case name -> member
  mutable bool budget_said_ = false;                    // the spent budget was reported
};

}  // namespace

std::string mod_name_key(std::string_view name) {
  std::string out(name);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

bool mod_file_name_safe(std::string_view name) {
  if (name.empty() || name.find('\0') != std::string_view::npos) return false;
  if (name.front() == '/' || name.front() == '\\') return false;
  if (name.size() >= 2 && name[1] == ':') return false;  // "C:..." on Windows
  std::size_t start = 0;
  while (start <= name.size()) {
    const std::size_t end = std::min(name.find_first_of("/\\", start), name.size());
    if (name.substr(start, end - start) == "..") return false;
    start = end + 1;
  }
  return true;
}

std::string mod_toml_name(std::string_view text) {
  for (std::size_t at = text.find("name"); at != std::string_view::npos;
       at = text.find("name", at + 4)) {
    if (at != 0 && text[at - 1] != '\n') continue;
    std::size_t pos = at + 4;
    while (pos < text.size() && (text[pos] == ' ' || text[pos] == '\t')) ++pos;
    if (pos >= text.size() || text[pos] != '=') continue;
    const std::size_t open = text.find('"', pos + 1);
    const std::size_t line_end = text.find('\n', pos + 1);
    if (open == std::string_view::npos || open > line_end) continue;
    const std::size_t close = text.find('"', open + 1);
    if (close == std::string_view::npos) continue;
    return std::string(text.substr(open + 1, close - open - 1));
  }
  return {};
}

std::unique_ptr<ModPack> ModPack::open(const std::string& path, std::string* error) {
  std::unique_ptr<ModPack> mod;
  std::error_code ec;
  if (fs::is_directory(path, ec)) {
    const fs::path folder(path);
    const fs::path last =
        folder.has_filename() ? folder.filename() : folder.parent_path().filename();
    mod = std::make_unique<FolderMod>(path, last.string());
  } else {
    mod = ZipMod::open(path, error);
    if (!mod) return nullptr;
  }
  if (const std::optional<std::vector<std::uint8_t>> toml = mod->read("mod.toml")) {
    std::string named =
        mod_toml_name(std::string_view(reinterpret_cast<const char*>(toml->data()), toml->size()));
    if (!named.empty()) mod->name = std::move(named);
  }
  return mod;
}

std::vector<std::unique_ptr<ModPack>> open_mods(const std::vector<std::string>& paths,
                                                const std::string& mods_dir,
                                                std::vector<std::string>* errors) {
  std::vector<std::string> candidates = paths;
  std::error_code ec;
  // A file where the mods folder belongs turns every mod in it off: said, not silent.
  if (!mods_dir.empty() && fs::exists(fs::symlink_status(mods_dir, ec)) &&
      !fs::is_directory(mods_dir, ec) && errors) {
    errors->push_back(mods_dir + " is not a folder: no mod of the mods folder is loaded");
  }
  if (!mods_dir.empty() && fs::is_directory(mods_dir, ec)) {
    std::vector<std::string> found;
    std::vector<std::string> not_taken;
    for (fs::directory_iterator it(mods_dir, ec), end; !ec && it != end; it.increment(ec)) {
      std::error_code entry_ec;
      if (it->is_directory(entry_ec) || it->path().extension() == ".tmz") {
        found.push_back(it->path().string());
      } else {
        not_taken.push_back(it->path().string());
      }
    }
    // A file dropped there as it was downloaded (a ".zip") would otherwise be left out without
    // a word while the player believes it loaded.
    std::sort(not_taken.begin(), not_taken.end());
    for (const std::string& path : not_taken) {
      if (errors) {
        errors->push_back(path + ": not taken (a mod in the mods folder is a folder or a .tmz "
                                 "zip; a .zip mod is renamed to .tmz)");
      }
    }
    std::sort(found.begin(), found.end());
    candidates.insert(candidates.end(), found.begin(), found.end());
  }
  std::vector<std::unique_ptr<ModPack>> mods;
  for (const std::string& candidate : candidates) {
    std::string error;
    if (std::unique_ptr<ModPack> mod = ModPack::open(candidate, &error)) {
      mods.push_back(std::move(mod));
    } else if (errors) {
      errors->push_back(error);
    }
  }
  return mods;
}

}  // namespace tamrok
