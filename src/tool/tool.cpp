// The command line of kvmr-edition.

#include <algorithm>
#include <ctime>
#include <ostream>
#include <string_view>

#include "store/carried_folder.hpp"
#include "store/errors.hpp"
#include "text/printable.hpp"
#include "tool/edition_tool.hpp"
#include "tool/exchange.hpp"
#include "tool/input.hpp"
#include "tool/output.hpp"
#include "tool/words.hpp"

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
    "                (or, for an edition that carries none, those built into this program)\n"
    "  An option's value may also follow it after '=': --out=DIR.\n";

int usage(std::ostream& err, const std::string& why) {
  say(err, "kvmr-edition: " + why);
  err << kUsageText;
  return kUsage;
}

// Positional arguments and --options with one value each, as "--name VALUE" or
// "--name=VALUE".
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
    if (arg.rfind("--", 0) != 0) {
      a.positional.push_back(arg);
      continue;
    }
    const size_t equals = arg.find('=');
    const std::string name = arg.substr(0, equals);
    if (std::find(allowed.begin(), allowed.end(), name) == allowed.end()) {
      a.error = "unknown option " + name;
      return a;
    }
    if (equals == std::string::npos && i + 1 >= args.size()) {
      a.error = name + " needs a value";
      return a;
    }
    if (a.option(name)) {
      a.error = name + " given twice";
      return a;
    }
    a.options.emplace_back(name, equals == std::string::npos ? args[++i] : arg.substr(equals + 1));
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

std::string plural(long n, const std::string& one, const std::string& many = "") {
  return grouped(n) + " " + (n == 1 ? one : many.empty() ? one + "s" : many);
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
  const std::string& outDir = *a.option("--out");
  std::vector<std::string> names;
  for (const OutputFile& f : editionFiles(BuiltEdition{})) names.push_back(f.name);
  refuseInputsAmongOutputs(outDir, names, {sourcePath});
  Source source = parseSource(readInputFile(sourcePath, kMaxSourceBytes));
  std::vector<Problem> problems = source.problems;
  BuiltEdition edition;
  if (problems.empty()) edition = buildEdition(source.items, problems);
  edition.date = madeOn + "\n";
  if (!problems.empty()) {
    std::stable_sort(problems.begin(), problems.end(),
                     [](const Problem& x, const Problem& y) { return x.line < y.line; });
    for (const auto& p : problems)
      say(err, sourcePath + (p.line > 0 ? ":" + std::to_string(p.line) : "") + ": " + p.message);
    if (source.problemsNotKept > 0)
      say(err, sourcePath + ": ... and " + plural(source.problemsNotKept, "more problem"));
    say(err, "kvmr-edition: " +
                 plural(static_cast<long>(problems.size()) + source.problemsNotKept, "problem") +
                 " in " + sourcePath + "; nothing written");
    return kFailed;
  }
  writeEdition(edition, outDir, {sourcePath});
  const long percent =
      edition.expandedBytes > 0
          ? (static_cast<long>(edition.cdb.size()) * 100 + edition.expandedBytes / 2) /
                edition.expandedBytes
          : 0;
  say(out, "built " + plural(static_cast<long>(source.items.size()), "item") + " into " + outDir +
               ": " + plural(edition.keywordRows, "keyword") + ", " +
               plural(edition.geoRows, "geo row") + ", " +
               plural(edition.namePrefixRows, "name prefix", "name prefixes") +
               "; the data file takes " + grouped(static_cast<long>(edition.cdb.size())) +
               " bytes, " + std::to_string(percent) + "% of the items' " +
               grouped(edition.expandedBytes) + " bytes of text");
  return kOk;
}

// The tables to read the edition in `dir` with: --tables DIR, else the edition's own when it
// carries them, else the ones built in. Throws, in words, when they cannot be read.
const CarriedEdition& carriedTables(const Arguments& a, const std::string& dir,
                                    CarriedFolder& folder) {
  const std::string* from = a.option("--tables");
  if (from) requireFolder(*from);
  if (!from && !carriesTables(dir)) return embeddedEdition();
  const std::string& tablesDir = from ? *from : dir;
  try {
    readCarriedFolder(tablesDir, folder);
  } catch (const RuntimeError& error) {
    if (from) throw;
    throw Failure(std::string(error.what()) + "\n" + dir + ": its carried tables cannot be read");
  }
  return folder.edition;
}

int check(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  const Arguments a = parseArguments(args, 1, {"--tables"});
  if (!a.error.empty()) return usage(err, a.error);
  if (a.positional.size() != 1) return usage(err, "check takes one DIR");
  const std::string& dir = a.positional[0];
  requireFolder(dir);
  CarriedFolder folder;
  const CarriedEdition& tables = carriedTables(a, dir, folder);
  const std::vector<std::string> damages = checkEdition(dir, tables);
  for (const auto& d : damages) say(out, dir + ": " + d);
  if (damages.empty()) {
    say(out, dir + ": no damage found");
    return kOk;
  }
  say(out, dir + ": damaged (" + plural(static_cast<long>(damages.size()), "finding") + ")");
  return kFailed;
}

int dump(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  const Arguments a = parseArguments(args, 1, {"--format", "--tables"});
  if (!a.error.empty()) return usage(err, a.error);
  if (a.positional.size() != 1) return usage(err, "dump takes one DIR");
  const std::string& dir = a.positional[0];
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
  requireFolder(dir);
  CarriedFolder folder;
  const CarriedEdition& tables = carriedTables(a, dir, folder);
  const std::vector<std::string> problems = dumpEdition(dir, tables, format, out);
  for (const auto& p : problems) say(err, "kvmr-edition: " + dir + ": " + p);
  return problems.empty() ? kOk : kFailed;
}

int import(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  const Arguments a = parseArguments(args, 1, {"--out", "--keyword"});
  if (!a.error.empty()) return usage(err, a.error);
  if (a.positional.size() != 1) return usage(err, "import takes one FILE");
  bool changed = false;
  if (const std::string* k = a.option("--keyword"); k && storableText(*k, changed).empty())
    return usage(err, "--keyword needs a word");
  return importCommand(a.positional[0], a.option("--out"), a.option("--keyword"), out, err);
}

}  // namespace

int runTool(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  try {
    if (args.empty()) return usage(err, "no command");
    const std::string& command = args[0];
    int status = kOk;
    if (command == "--help" || command == "-h" || command == "help")
      out << kUsageText;
    else if (command == "--version")
      out << "kvmr-edition 1.0.0\n";
    else if (command == "build")
      status = build(args, out, err);
    else if (command == "check")
      status = check(args, out, err);
    else if (command == "dump")
      status = dump(args, out, err);
    else if (command == "import")
      status = import(args, out, err);
    else
      return usage(err, "unknown command " + command);
    finishOutput(out, "the output");
    return status;
  } catch (const std::exception& error) {
    say(err, std::string("kvmr-edition: ") + error.what());
    return kFailed;
  }
}

}  // namespace kvmr::tool
