#pragma once

// A comma-decimal locale for the scope of a test: the C++ global locale always (a numpunct that
// writes "," as the point), and the C library's numbers where the machine has such a locale.
// The files' writers and readers must not notice either.

#include <clocale>
#include <locale>
#include <string>

namespace tamrok::game {

class CommaLocale {
 public:
  CommaLocale() : previous_(std::locale::global(std::locale(std::locale::classic(), new Comma))) {
    for (const char* name :
         {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "fr_FR.utf8", "nl_NL.UTF-8", "ru_RU.UTF-8"}) {
      if (std::setlocale(LC_NUMERIC, name) && std::localeconv()->decimal_point[0] == ',') {
        c_library_ = true;
        return;
      }
    }
    std::setlocale(LC_NUMERIC, "C");
  }
  ~CommaLocale() {
    std::setlocale(LC_NUMERIC, "C");
    std::locale::global(previous_);
  }
  CommaLocale(const CommaLocale&) = delete;
  CommaLocale& operator=(const CommaLocale&) = delete;

  // Whether the C library writes a comma too (the machine has a comma-decimal locale).
  bool c_library() const { return c_library_; }

 private:
  struct Comma : std::numpunct<char> {
    char do_decimal_point() const override { return ','; }
  };

  std::locale previous_;
  bool c_library_ = false;
};

}  // namespace tamrok::game
