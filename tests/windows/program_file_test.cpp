// The installed tree's program file as Windows sees it: a GUI program (no
// console window) with its icon and version as resources, every DLL that it
// or a DLL shipped beside it imports either shipped too or Windows' own, and
// the licenses beside it.
#include <windows.h>
// shellapi.h needs the types windows.h declares.
#include <gtest/gtest.h>
#include <shellapi.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The bin folder of the staged install tree (TOVREL_WIN_BIN).
fs::path bin_folder() {
  const char* folder = std::getenv("TOVREL_WIN_BIN");
  return folder != nullptr ? fs::path(folder) : fs::path();
}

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
      GTEST_FAIL() << "TOVREL_WIN_BIN has no tovrel.exe";
  }
  fs::path program = bin_folder() / "tovrel.exe";
};

TEST_F(ProgramFile, IsA64BitGuiProgram) {
  const PeFile pe(program);
  ASSERT_TRUE(pe.is_pe64());
  EXPECT_EQ(pe.headers.FileHeader.Machine, IMAGE_FILE_MACHINE_AMD64);
  EXPECT_EQ(pe.headers.OptionalHeader.Subsystem, IMAGE_SUBSYSTEM_WINDOWS_GUI);
}

TEST_F(ProgramFile, CarriesItsIconAndVersion) {
  EXPECT_GE(ExtractIconExW(program.c_str(), -1, nullptr, nullptr, 0), 1U);

  DWORD ignored = 0;
  const DWORD size = GetFileVersionInfoSizeW(program.c_str(), &ignored);
  ASSERT_GT(size, 0U);
  std::vector<unsigned char> info(size);
  ASSERT_TRUE(GetFileVersionInfoW(program.c_str(), 0, size, info.data()));
  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT length = 0;
  ASSERT_TRUE(VerQueryValueW(info.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
  EXPECT_EQ(fixed->dwFileVersionMS, (1U << 16) | 4U);
  EXPECT_EQ(fixed->dwFileVersionLS, 2U << 16);
  wchar_t* text = nullptr;
  ASSERT_TRUE(VerQueryValueW(info.data(), L"\\StringFileInfo\\040904B0\\ProductVersion",
                             reinterpret_cast<void**>(&text), &length));
  EXPECT_EQ(std::wstring(text), L"1.4.2");
}

TEST_F(ProgramFile, NeedsOnlyShippedAndSystemDlls) {
  wchar_t system[MAX_PATH] = {};
  ASSERT_GT(GetSystemDirectoryW(system, MAX_PATH), 0U);
  std::set<std::string> shipped;
  for (const auto& entry : fs::directory_iterator(bin_folder())) {
    if (entry.path().extension() == ".dll") shipped.insert(entry.path().filename().string());
  }
  EXPECT_EQ(shipped, (std::set<std::string>{"tcl86.dll", "tk86.dll", "zlib1.dll"}));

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
// Font License, which must travel with them.
TEST_F(ProgramFile, ShipsItsLicenseAndTheEmojiPicturesLicense) {
  const std::vector<unsigned char> program_license = read_file(bin_folder() / ".." / "LICENSE.txt");
  EXPECT_NE(std::string(program_license.begin(), program_license.end()).find("MIT License"),
            std::string::npos);
  const std::vector<unsigned char> emoji = read_file(bin_folder() / ".." / "LICENSE-emoji.txt");
  const std::string emoji_license(emoji.begin(), emoji.end());
  EXPECT_NE(emoji_license.find("Noto Color Emoji"), std::string::npos);
  EXPECT_NE(emoji_license.find("SIL OPEN FONT LICENSE Version 1.1"), std::string::npos);
}

}  // namespace
