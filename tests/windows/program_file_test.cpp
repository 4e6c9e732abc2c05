// The installed tree's program file as Windows sees it: a GUI program (no
// console window) with its icon as a resource, every DLL that it or a DLL
// shipped beside it imports either shipped too or Windows' own, and the
// licenses beside it; and the version resources of it and of the installer.
#include <windows.h>
// shellapi.h needs the types windows.h declares.
#include <gtest/gtest.h>
#include <shellapi.h>

#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The folder holding the staged install tree (stage) and the packages made
// from it (packages): TOVREL_WIN_OUTPUT.
fs::path output_folder() {
  const char* folder = std::getenv("TOVREL_WIN_OUTPUT");
  return folder != nullptr ? fs::path(folder) : fs::path();
}
fs::path bin_folder() { return output_folder() / "stage" / "bin"; }

std::vector<unsigned char> read_file(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

template <typename T>
T read_at(const std::vector<unsigned char>& data, std::size_t offset) {
  T value{};
  if (offset + sizeof(T) <= data.size()) std::memcpy(&value, data.data() + offset, sizeof(T));
  return value;
}

// The headers of a 64-bit PE file, or nothing.
struct PeFile {
  std::vector<unsigned char> data;
  IMAGE_NT_HEADERS64 headers{};
  std::size_t sections_at = 0;

  explicit PeFile(const fs::path& file) : data(read_file(file)) {
    const auto dos = read_at<IMAGE_DOS_HEADER>(data, 0);
    if (dos.e_magic != IMAGE_DOS_SIGNATURE) return;
    const auto at = static_cast<std::size_t>(dos.e_lfanew);
    headers = read_at<IMAGE_NT_HEADERS64>(data, at);
    sections_at =
        at + offsetof(IMAGE_NT_HEADERS64, OptionalHeader) + headers.FileHeader.SizeOfOptionalHeader;
  }
  bool is_pe64() const {
    return headers.Signature == IMAGE_NT_SIGNATURE &&
           headers.OptionalHeader.Magic == IMAGE_NT_OPTIONAL_HDR64_MAGIC;
  }
  // File offset of a relative virtual address, or 0.
  std::size_t offset_of(DWORD rva) const {
    for (WORD i = 0; i < headers.FileHeader.NumberOfSections; ++i) {
      const auto section =
          read_at<IMAGE_SECTION_HEADER>(data, sections_at + i * sizeof(IMAGE_SECTION_HEADER));
      if (rva >= section.VirtualAddress && rva < section.VirtualAddress + section.SizeOfRawData) {
        return rva - section.VirtualAddress + section.PointerToRawData;
      }
    }
    return 0;
  }
  // Names of the DLLs it imports, in lower case.
  std::set<std::string> imports() const {
    std::set<std::string> names;
    const auto directory = headers.OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    std::size_t at = offset_of(directory.VirtualAddress);
    if (at == 0) return names;
    for (;; at += sizeof(IMAGE_IMPORT_DESCRIPTOR)) {
      const auto import = read_at<IMAGE_IMPORT_DESCRIPTOR>(data, at);
      if (import.Name == 0) break;
      const std::size_t name_at = offset_of(import.Name);
      if (name_at == 0 || name_at >= data.size()) break;
      std::string name(reinterpret_cast<const char*>(data.data() + name_at));
      for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      names.insert(name);
    }
    return names;
  }
};

class ProgramFile : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!fs::exists(bin_folder() / "tovrel.exe"))
      GTEST_FAIL() << "no stage\\bin\\tovrel.exe in TOVREL_WIN_OUTPUT";
  }
  fs::path program = bin_folder() / "tovrel.exe";
};

TEST_F(ProgramFile, IsA64BitGuiProgram) {
  const PeFile pe(program);
  ASSERT_TRUE(pe.is_pe64());
  EXPECT_EQ(pe.headers.FileHeader.Machine, IMAGE_FILE_MACHINE_AMD64);
  EXPECT_EQ(pe.headers.OptionalHeader.Subsystem, IMAGE_SUBSYSTEM_WINDOWS_GUI);
}

TEST_F(ProgramFile, CarriesItsIcon) {
  EXPECT_GE(ExtractIconExW(program.c_str(), -1, nullptr, nullptr, 0), 1U);
}

// Schannel trusts the Windows certificate store; a CA file or folder of the
// build machine compiled into libcurl means nothing on Windows.
TEST_F(ProgramFile, NamesNoCertificatePathOfTheBuildMachine) {
  const std::vector<unsigned char> data = read_file(program);
  const std::string bytes(data.begin(), data.end());
  for (const char* path : {"/etc/ssl", "/etc/pki", "ca-certificates.crt", "ca-bundle.crt"}) {
    EXPECT_EQ(bytes.find(path), std::string::npos) << path;
  }
}

// The installer, or nothing.
fs::path installer_file() {
  const fs::path folder = output_folder() / "packages";
  if (!fs::is_directory(folder)) return {};
  for (const auto& entry : fs::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    if (name.rfind("Tovrel-", 0) == 0 && entry.path().extension() == ".exe") return entry.path();
  }
  return {};
}

// A file's version information: its numbers, and its texts by language.
// windres writes one version resource holding a block for each language;
// NSIS writes one resource for each language, and Windows reads the one of
// the user's language. Both are read here.
class VersionInformation {
 public:
  explicit VersionInformation(const fs::path& file) {
    HMODULE module = LoadLibraryExW(file.c_str(), nullptr,
                                    LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    if (module == nullptr) return;
    EnumResourceLanguagesW(
        module, MAKEINTRESOURCEW(16), MAKEINTRESOURCEW(1),  // RT_VERSION, VS_VERSION_INFO
        [](HMODULE from, LPCWSTR type, LPCWSTR name, WORD language, LONG_PTR self) -> BOOL {
          HRSRC found = FindResourceExW(from, type, name, language);
          const auto* data =
              static_cast<const unsigned char*>(LockResource(LoadResource(from, found)));
          if (data != nullptr) {
            reinterpret_cast<VersionInformation*>(self)->resources_.emplace_back(
                data, data + SizeofResource(from, found));
          }
          return TRUE;
        },
        reinterpret_cast<LONG_PTR>(this));
    FreeLibrary(module);
  }

  // The fixed numbers of each resource.
  std::vector<VS_FIXEDFILEINFO> numbers() {
    std::vector<VS_FIXEDFILEINFO> result;
    for (auto& resource : resources_) {
      VS_FIXEDFILEINFO* fixed = nullptr;
      UINT length = 0;
      if (VerQueryValueW(resource.data(), L"\\", reinterpret_cast<void**>(&fixed), &length)) {
        result.push_back(*fixed);
      }
    }
    return result;
  }
  // The languages that have texts.
  std::set<WORD> languages() {
    std::set<WORD> result;
    for (auto& resource : resources_) {
      for (const auto& [language, code_page] : translations(resource)) result.insert(language);
    }
    return result;
  }
  // The text KEY for LANGUAGE; empty when there is none. (The texts are
  // UTF-16 whichever code page the block is named for: windres's are named
  // 1200, NSIS's the language's ANSI code page.)
  std::wstring text(WORD language, const wchar_t* key) {
    for (auto& resource : resources_) {
      for (const auto& [block_language, code_page] : translations(resource)) {
        if (block_language != language) continue;
        wchar_t path[96];
        swprintf(path, 96, L"\\StringFileInfo\\%04x%04x\\%ls", language, code_page, key);
        wchar_t* value = nullptr;
        UINT length = 0;
        if (VerQueryValueW(resource.data(), path, reinterpret_cast<void**>(&value), &length)) {
          return value;
        }
      }
    }
    return {};
  }

 private:
  static std::vector<std::pair<WORD, WORD>> translations(std::vector<unsigned char>& resource) {
    std::vector<std::pair<WORD, WORD>> pairs;
    WORD* table = nullptr;
    UINT length = 0;
    if (VerQueryValueW(resource.data(), L"\\VarFileInfo\\Translation",
                       reinterpret_cast<void**>(&table), &length)) {
      for (UINT i = 0; i + 1 < length / sizeof(WORD); i += 2)
        pairs.emplace_back(table[i], table[i + 1]);
    }
    return pairs;
  }

  std::vector<std::vector<unsigned char>> resources_;
};

constexpr WORD kEnglish = 0x0409;
constexpr WORD kPersian = 0x0429;

// What Explorer's Details tab shows of the program and of its installer, in
// an English and in a Persian Windows. The copyright line comes from LICENSE.
TEST(VersionResources, NameProgramAndInstallerInEnglishAndPersian) {
  struct Text {
    bool installer;
    WORD language;
    const wchar_t* key;
    const wchar_t* value;
  };
  const Text texts[] = {
      {false, kEnglish, L"FileDescription", L"Tovrel - gold coin bubble calculator"},
      {false, kEnglish, L"LegalCopyright", L"Copyright \u00a9 2026 Kestanor. MIT License."},
      {false, kEnglish, L"ProductVersion", L"1.4.2"},
      {false, kPersian, L"FileDescription", L"Tovrel - محاسبه حباب سکه طلا"},
      {false, kPersian, L"LegalCopyright", L"حق نشر \u00a9 ۲۰۲۶ Kestanor، با مجوز MIT."},
      {false, kPersian, L"ProductVersion", L"1.4.2"},
      {true, kEnglish, L"FileDescription", L"Tovrel setup"},
      {true, kEnglish, L"LegalCopyright", L"Copyright \u00a9 2026 Kestanor. MIT License."},
      {true, kEnglish, L"CompanyName", L"Kestanor"},
      {true, kPersian, L"FileDescription", L"برنامه نصب Tovrel"},
      {true, kPersian, L"LegalCopyright", L"حق نشر \u00a9 ۲۰۲۶ Kestanor، با مجوز MIT."},
      {true, kPersian, L"ProductVersion", L"1.4.2"},
  };
  const fs::path installer = installer_file();
  ASSERT_FALSE(installer.empty()) << "no installer in packages";
  VersionInformation files[] = {VersionInformation(bin_folder() / "tovrel.exe"),
                                VersionInformation(installer)};
  for (auto& file : files) {
    const std::vector<VS_FIXEDFILEINFO> numbers = file.numbers();
    ASSERT_FALSE(numbers.empty());
    for (const auto& fixed : numbers) {
      EXPECT_EQ(fixed.dwFileVersionMS, (1U << 16) | 4U);
      EXPECT_EQ(fixed.dwFileVersionLS, 2U << 16);
    }
    EXPECT_EQ(file.languages(), (std::set<WORD>{kEnglish, kPersian}));
  }
  for (const auto& text : texts) {
    SCOPED_TRACE(std::string(text.installer ? "installer" : "tovrel.exe") + ", language " +
                 std::to_string(text.language) + ", " + fs::path(text.key).string());
    EXPECT_EQ(files[text.installer ? 1 : 0].text(text.language, text.key), text.value);
  }
}

TEST_F(ProgramFile, NeedsOnlyShippedAndSystemDlls) {
  wchar_t system[MAX_PATH] = {};
  ASSERT_GT(GetSystemDirectoryW(system, MAX_PATH), 0U);
  std::set<std::string> shipped;
  for (const auto& entry : fs::directory_iterator(bin_folder())) {
    if (entry.path().extension() == ".dll") shipped.insert(entry.path().filename().string());
  }
  EXPECT_EQ(shipped,
            (std::set<std::string>{"libfribidi-0.dll", "tcl86.dll", "tk86.dll", "zlib1.dll"}));

  std::vector<fs::path> files = {program};
  for (const auto& name : shipped) files.push_back(bin_folder() / name);
  for (const auto& file : files) {
    const PeFile pe(file);
    ASSERT_TRUE(pe.is_pe64()) << file;
    for (const auto& name : pe.imports()) {
      SCOPED_TRACE(file.filename().string() + " imports " + name);
      // The C runtime and Win32 API sets resolve inside the system.
      const bool is_api_set = name.rfind("api-ms-win-", 0) == 0;
      EXPECT_TRUE(shipped.count(name) == 1 || is_api_set || fs::exists(fs::path(system) / name));
      EXPECT_TRUE(name.rfind("libstdc++", 0) != 0 && name.rfind("libgcc", 0) != 0 &&
                  name.rfind("libwinpthread", 0) != 0);
    }
  }
}

// The emoji pictures inside the program come from a font under the SIL Open
// Font License, and the libraries shipped or linked in have licenses of their
// own: all of them must travel with the program.
TEST_F(ProgramFile, ShipsItsLicenseAndThoseOfWhatItCarries) {
  const std::vector<unsigned char> program_license = read_file(bin_folder() / ".." / "LICENSE.txt");
  EXPECT_NE(std::string(program_license.begin(), program_license.end()).find("MIT License"),
            std::string::npos);
  const std::vector<unsigned char> emoji = read_file(bin_folder() / ".." / "LICENSE-emoji.txt");
  const std::string emoji_license(emoji.begin(), emoji.end());
  EXPECT_NE(emoji_license.find("Noto Color Emoji"), std::string::npos);
  EXPECT_NE(emoji_license.find("SIL OPEN FONT LICENSE Version 1.1"), std::string::npos);

  const std::pair<const char*, const char*> licenses[] = {
      {"tcl.txt", "Regents of the University of"},
      {"tk.txt", "Regents of the University of"},
      {"curl.txt", "Daniel Stenberg"},
      {"fribidi.txt", "GNU LESSER GENERAL PUBLIC LICENSE"},
      {"zlib.txt", "Jean-loup Gailly"},
      {"nlohmann-json.txt", "Niels Lohmann"},
      {"mingw-w64.txt", "winpthreads"},
  };
  for (const auto& [file, phrase] : licenses) {
    const std::vector<unsigned char> text = read_file(bin_folder() / ".." / "licenses" / file);
    EXPECT_NE(std::string(text.begin(), text.end()).find(phrase), std::string::npos) << file;
  }
}

}  // namespace
