// The command line of kvmr-edition.

#include <algorithm>
#include <ctime>
#include <fstream>
#include <iomanip>
#include <ostream>
#include <sstream>

#include "tool/edition_tool.hpp"
#include "tool/exchange.hpp"

namespace kvmr::tool {

namespace {

constexpr int kOk = 0;
constexpr int kFailed = 1;
constexpr int kUsage = 2;

const char* const kUsageText =
    "usage: kvmr-edition build SOURCE --out DIR [--date YYYY-MM-DD]\n"
    "       kvmr-edition check DIR [--tables DIR]\n"
    "       kvmr-edition dump DIR [--format text|csv|json|vcard|items] [--tables DIR]\n"
    "       kvmr-edition import FILE [--out SOURCE] [--keyword WORD]\n"
    "\n"
    "  build  read an edition's source (items.txt) and write its database files\n"
    "         (KVMR.CDB, .RP, .KP, .NP), carried tables (tables.txt, pairs.bin,\n"
    "         counts.txt) and the day it was made (date.txt: today, or --date) into DIR\n"
    "  check  report every damage found in the edition in DIR (status 1 when damaged)\n"
    "  dump   write every item of the edition in DIR: as text, CSV, JSON, vCard 4.0\n"
    "         or as a source (items) that build turns into the same edition\n"
    "  import turn a vCard or CSV address book into a source for build, written to\n"
    "         SOURCE or the standard output; contacts without categories are filed\n"
    "         under WORD (CONTACT if not given)\n"
    "\n"
    "  --tables DIR  read the carried tables from DIR instead of the edition's own\n"
    "                (or, for an edition that carries none, those built into this program)\n";

int usage(std::ostream& err, const std::string& why) {
  err << "kvmr-edition: " << why << "\n" << kUsageText;
  return kUsage;
}

// Positional arguments and --options with one value each.
struct Arguments {
  std::vector<std::string> positional;
  std::vector<std::pair<std::string, std::string>> options;
  std::string error;
  const std::string* option(const std::string& name) const {
    for (const auto& [k, v] : options)
      if (k == name) return &v;
    return nullptr;
  }
};

Arguments parseArguments(const std::vector<std::string>& args, size_t from,
                         const std::vector<std::string>& allowed) {
  Arguments a;
  for (size_t i = from; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg.rfind("--", 0) == 0) {
      if (std::find(allowed.begin(), allowed.end(), arg) == allowed.end()) {
        a.error = "unknown option " + arg;
        return a;
      }
      if (i + 1 >= args.size()) {
        a.error = arg + " needs a value";
        return a;
      }
      if (a.option(arg)) {
        a.error = arg + " given twice";
        return a;
      }
      a.options.emplace_back(arg, args[++i]);
    } else {
      a.positional.push_back(arg);
    }
  }
  return a;
}

// Today's local date as YYYY-MM-DD.
std::string today() {
  const std::time_t now = std::time(nullptr);
  std::tm t{};
  localtime_r(&now, &t);
  char buffer[32];
  std::strftime(buffer, sizeof buffer, "%Y-%m-%d", &t);
  return buffer;
}

int build(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  const Arguments a = parseArguments(args, 1, {"--out", "--date"});
  if (!a.error.empty()) return usage(err, a.error);
  if (a.positional.size() != 1) return usage(err, "build takes one SOURCE");
  if (!a.option("--out")) return usage(err, "build needs --out DIR");
  const std::string madeOn = a.option("--date") ? *a.option("--date") : today();
  if (!isEditionDate(madeOn))
    return usage(err, "--date takes a date written YYYY-MM-DD, not " + madeOn);
  const std::string& sourcePath = a.positional[0];
  std::ifstream in(sourcePath, std::ios::binary);
  std::ostringstream bytes;
  if (in) bytes << in.rdbuf();
  if (!in || in.bad()) {
    err << "kvmr-edition: cannot read " << sourcePath << "\n";
    return kFailed;
  }
  Source source = parseSource(bytes.str());
  std::vector<Problem> problems = source.problems;
  BuiltEdition edition;
  if (problems.empty()) edition = buildEdition(source.items, problems);
  edition.date = madeOn + "\n";
  if (!problems.empty()) {
    std::stable_sort(problems.begin(), problems.end(),
                     [](const Problem& x, const Problem& y) { return x.line < y.line; });
    for (const auto& p : problems) {
      err << sourcePath;
      if (p.line > 0) err << ":" << p.line;
      err << ": " << p.message << "\n";
    }
    err << "kvmr-edition: " << problems.size() << " problem" << (problems.size() == 1 ? "" : "s")
        << " in " << sourcePath << "; nothing written\n";
    return kFailed;
  }
  std::string why;
  if (!writeEdition(edition, *a.option("--out"), why)) {
    err << "kvmr-edition: " << why << "\n";
    return kFailed;
  }
  const double ratio = edition.expandedBytes > 0 ? static_cast<double>(edition.cdb.size()) /
                                                       static_cast<double>(edition.expandedBytes)
                                                 : 0.0;
  out << "built " << source.items.size() << " items into " << *a.option("--out") << ": "
      << edition.keywordRows << " keywords, " << edition.geoRows << " geo rows, "
      << edition.namePrefixRows << " name prefixes; data file " << edition.cdb.size() << " bytes, "
      << std::fixed << std::setprecision(3) << ratio << " of " << edition.expandedBytes << "\n";
  return kOk;
}

// The tables to read the edition in `dir` with: --tables DIR, else the edition's own when it
// carries them, else the ones built in. False, with the message written, when they cannot be
// read; `status` is then the exit status to end with.
bool carriedTables(const Arguments& a, const std::string& dir, CarriedFolder& folder,
                   const CarriedEdition*& tables, int& status, std::ostream& err) {
  tables = &embeddedEdition();
  const std::string* from = a.option("--tables");
  if (!from && !carriesTables(dir)) return true;
  const std::string& tablesDir = from ? *from : dir;
  std::string why;
  if (!readCarriedFolder(tablesDir, folder, why)) {
    err << "kvmr-edition: " << why << "\n";
    if (!from) err << "kvmr-edition: " << dir << ": its carried tables cannot be read\n";
    status = from ? kUsage : kFailed;
    return false;
  }
  tables = &folder.edition;
  return true;
}

int check(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  const Arguments a = parseArguments(args, 1, {"--tables"});
  if (!a.error.empty()) return usage(err, a.error);
  if (a.positional.size() != 1) return usage(err, "check takes one DIR");
  CarriedFolder folder;
  const CarriedEdition* tables = nullptr;
  int status = kOk;
  if (!carriedTables(a, a.positional[0], folder, tables, status, err)) return status;
  const std::vector<std::string> damages = checkEdition(a.positional[0], *tables);
  for (const auto& d : damages) out << a.positional[0] << ": " << d << "\n";
  if (damages.empty()) {
    out << a.positional[0] << ": sound\n";
    return kOk;
  }
  out << a.positional[0] << ": damaged (" << damages.size() << " finding"
      << (damages.size() == 1 ? "" : "s") << ")\n";
  return kFailed;
}

int dump(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  const Arguments a = parseArguments(args, 1, {"--format", "--tables"});
  if (!a.error.empty()) return usage(err, a.error);
  if (a.positional.size() != 1) return usage(err, "dump takes one DIR");
  DumpFormat format = DumpFormat::kText;
  if (const std::string* f = a.option("--format")) {
    if (*f == "text")
      format = DumpFormat::kText;
    else if (*f == "csv")
      format = DumpFormat::kCsv;
    else if (*f == "json")
      format = DumpFormat::kJson;
    else if (*f == "vcard")
      format = DumpFormat::kVcard;
    else if (*f == "items")
      format = DumpFormat::kItems;
    else
      return usage(err, "unknown format " + *f + " (text, csv, json, vcard or items)");
  }
  CarriedFolder folder;
  const CarriedEdition* tables = nullptr;
  int status = kOk;
  if (!carriedTables(a, a.positional[0], folder, tables, status, err)) return status;
  std::string why;
  if (!dumpEdition(a.positional[0], *tables, format, out, why)) {
    err << "kvmr-edition: " << a.positional[0] << ": " << why << "\n";
    return kFailed;
  }
  return kOk;
}

int import(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  const Arguments a = parseArguments(args, 1, {"--out", "--keyword"});
  if (!a.error.empty()) return usage(err, a.error);
  if (a.positional.size() != 1) return usage(err, "import takes one FILE");
  return importCommand(a.positional[0], a.option("--out"), a.option("--keyword"), out, err);
}

}  // namespace

int runTool(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  try {
    if (args.empty()) return usage(err, "no command");
    const std::string& command = args[0];
    if (command == "--help" || command == "-h" || command == "help") {
      out << kUsageText;
      return kOk;
    }
    if (command == "--version") {
      out << "kvmr-edition 1.0.0\n";
      return kOk;
    }
    if (command == "build") return build(args, out, err);
    if (command == "check") return check(args, out, err);
    if (command == "dump") return dump(args, out, err);
    if (command == "import") return import(args, out, err);
    return usage(err, "unknown command " + command);
  } catch (const std::exception& error) {
    err << "kvmr-edition: " << error.what() << "\n";
    return kFailed;
  }
}

}  // namespace kvmr::tool
