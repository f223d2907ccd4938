/*
 * Turns the chosen items of an edition into one PDF of labels, envelopes or a directory. The
 * options are settled first, then the output path is held against the inputs, and only then is the
 * edition opened, its items selected and read, and the PDF made in memory and written. Opening,
 * selecting and reading add to one list of problems, which need not stop the print but make the
 * exit status 1.
 */
#include "tool/commands/print_command.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <iostream>

#include "store/database.hpp"
#include "tool/edition/edition_items.hpp"
#include "tool/edition/opened_edition.hpp"
#include "tool/edition/selection.hpp"
#include "tool/print/directory.hpp"
#include "tool/print/labels.hpp"
#include "tool/print/pdf.hpp"
#include "tool/print/progress.hpp"
#include "tool/support/arguments.hpp"
#include "tool/support/failure.hpp"
#include "tool/support/input.hpp"
#include "tool/support/output.hpp"
#include "tool/support/words.hpp"

namespace kvmr::tool {

namespace {

// --out split at its last slash; `name` is a plain file name once outPath has returned it.
struct OutPath {
  std::string folder, name;
};

// --out FILE as a folder and a plain name in it. Only a file: never a terminal or another
// device, which would be replaced by the rename.
OutPath outPath(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  // "a/b.pdf" gives "a" and "b.pdf", and "b.pdf" alone gives the folder ".". In "/b.pdf" the slash
  // is at 0 and is kept, as the folder would otherwise be an empty string.
  OutPath o{slash == std::string::npos ? "." : path.substr(0, slash == 0 ? 1 : slash),
            slash == std::string::npos ? path : path.substr(slash + 1)};
  if (o.name.empty() || o.name == "." || o.name == "..")
    throw UsageError("--out needs a file name, not " + path);
  struct stat st {};
  // A path that lstat cannot find passes, since the PDF may not be there yet; a folder is refused
  // along with devices.
  if (::lstat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode) && !S_ISLNK(st.st_mode))
    throw Failure(path + ": not a regular file; print writes only to a file of its own");
  return o;
}

// The label of the first sheet to begin at, counted from 1, which is also the answer without
// --start. Text that is no whole number becomes 0, so that the range check below refuses it with
// the same message.
int startLabel(const std::string* start, const LabelSheet& sheet) {
  if (!start) return 1;
  const std::string range = "1 to " + std::to_string(sheet.perSheet());
  int n = 0;
  try {
    size_t used = 0;
    n = std::stoi(*start, &used);
    // stoi stops at the first character it cannot use: "3x" gives 3 with one of two characters
    // used, and is refused.
    if (used != start->size()) n = 0;
  } catch (const std::exception&) {
    n = 0;
  }
  if (n < 1 || n > sheet.perSheet())
    throw UsageError("--start takes a label of the first sheet, " + range + ", not " + *start);
  return n;
}

// --offset X,Y in mm, either way: a printer's drift is a few millimetres at most.
void labelOffset(const std::string& text, LabelPrint& how) {
  constexpr double kMost = 20;
  const size_t comma = text.find(',');
  double xy[2] = {0, 0};
  bool good = comma != std::string::npos;
  // "1.5,-0.5" is split at its first comma into 1.5 and -0.5. In "1,2,3" the second part is "2,3",
  // of which stod uses one character, so it is refused; so is "nan", which fails the comparison
  // with kMost.
  for (int i = 0; good && i < 2; ++i) {
    const std::string part = i == 0 ? text.substr(0, comma) : text.substr(comma + 1);
    try {
      size_t used = 0;
      xy[i] = std::stod(part, &used);
      good = used == part.size() && std::abs(xy[i]) <= kMost;
    } catch (const std::exception&) {
      good = false;
    }
  }
  if (!good)
    throw UsageError("--offset takes X,Y in mm, each from -20 to 20 (as 1.5,-0.5), not " + text);
  // Set only once both numbers are good, and turned from mm into the points the PDF is laid out
  // in.
  how.offsetX = xy[0] * kPointsPerMm;
  how.offsetY = xy[1] * kPointsPerMm;
}

// What a directory's title page says of the items chosen: "A selection: the entries under
// GAMES, in MA or RI"; nothing for the whole edition.
std::string selectionTold(const Selection& s) {
  // Words of one kind are alternatives, joined by " or "; the kinds themselves are joined by
  // commas below.
  auto either = [](const std::vector<std::string>& words, const char* quote) {
    std::string out;
    for (const auto& w : words) out += (out.empty() ? "" : " or ") + (quote + w + quote);
    return out;
  };
  std::vector<std::string> parts;
  if (!s.keywords.empty()) parts.push_back("under " + either(s.keywords, ""));
  if (!s.geoCodes.empty()) parts.push_back("in " + either(s.geoCodes, ""));
  if (!s.finds.empty()) parts.push_back("holding " + either(s.finds, "\""));
  if (parts.empty()) return "";
  std::string told = "A selection: the entries";
  for (size_t i = 0; i < parts.size(); ++i) told += (i == 0 ? " " : ", ") + parts[i];
  return told;
}

// What is printed, from its options: labels on a sheet, envelopes or the directory, and
// how.
struct Printed {
  // After printedFrom just one of `sheet`, `envelope` and `directory` is set, and printCommand
  // branches on that.
  std::optional<LabelSheet> sheet;
  LabelPrint how;
  const EnvelopeSize* envelope = nullptr;
  const DirectoryPaper* paper = nullptr;
  bool directory = false;
};

// Refuses options that do not belong to the kind of print asked for, rather than ignoring them. It
// looks at the words only: the --from file is read later, by printCommand.
Printed printedFrom(const Arguments& a) {
  Printed p;
  const std::string* labels = a.option("--labels");
  p.directory = a.flag("--directory");
  const std::string* envelopes = a.option("--envelopes");
  if ((labels ? 1 : 0) + (p.directory ? 1 : 0) + (envelopes ? 1 : 0) != 1)
    throw UsageError("print takes one of --labels SHEET, --envelopes SIZE and --directory");
  if (envelopes) {
    p.envelope = findEnvelope(*envelopes);
    if (!p.envelope) throw UsageError("unknown envelope " + *envelopes + " (dl, c5 or 10)");
    if (!a.option("--from"))
      throw UsageError("--envelopes needs --from FILE, the return address, one line a line");
    if (a.option("--paper")) throw UsageError("--paper is for --directory: an envelope is its own");
  } else if (a.option("--from")) {
    throw UsageError("--from is for --envelopes: the return address printed on each");
  }
  // Letter unless --paper says otherwise. Set for labels too, because a sheet given by its sizes
  // is laid out on this paper.
  p.paper = findDirectoryPaper("letter");
  if (const std::string* name = a.option("--paper")) {
    p.paper = findDirectoryPaper(*name);
    if (!p.paper) throw UsageError("unknown paper " + *name + " (letter or a4)");
  }
  if (labels) {
    // A known name wins; only a text that names no sheet and holds an '@' is read as sizes.
    p.sheet = findLabelSheet(*labels);
    if (p.sheet && a.option("--paper"))
      throw UsageError("--paper is for --directory and a sheet given by its sizes: " + *labels +
                       " has its own");
    if (p.sheet && (a.option("--pitch") || a.option("--margins")))
      throw UsageError("--pitch and --margins are for a sheet given by its sizes: " + *labels +
                       " has its own");
    if (!p.sheet && labels->find('@') == std::string::npos)
      throw UsageError("unknown sheet " + *labels + " (" + labelSheetNames() +
                       ", a product number, or WIDTHxHEIGHT@COLUMNSxROWS)");
    if (!p.sheet)
      p.sheet = customLabelSheet(*labels, a.option("--pitch"), a.option("--margins"),
                                 p.paper->width, p.paper->height);
    // This must follow the choice of sheet, whose number of labels is the upper limit of --start.
    p.how.start = startLabel(a.option("--start"), *p.sheet);
    if (const std::string* offset = a.option("--offset")) labelOffset(*offset, p.how);
    p.how.outline = a.flag("--outline");
  } else {
    for (const char* word : {"--start", "--pitch", "--margins", "--offset", "--outline"})
      if (a.option(word) || a.flag(word)) throw UsageError(std::string(word) + " is for --labels");
  }
  return p;
}

}  // namespace

// The PDF goes to a file and every message to `err`, so the output stream is left unused.
int printCommand(const std::vector<std::string>& args, std::ostream&, std::ostream& err) {
  std::vector<std::string> allowed = {"--labels", "--out",     "--start",  "--tables",    "--paper",
                                      "--pitch",  "--margins", "--offset", "--envelopes", "--from"};
  allowed.insert(allowed.end(), kSelectionOptions.begin(), kSelectionOptions.end());
  const Arguments a =
      parseArguments(args, 1, allowed, {"--directory", "--outline"}, kRepeatedSelectionOptions);
  if (a.positional.size() > 1) throw UsageError("print takes one DIR");
  const Printed printed = printedFrom(a);
  const Selection selection = selectionFrom(a);
  std::vector<std::string> from;
  if (printed.envelope)
    from = returnAddress(readInputFile(*a.option("--from"), 64 << 10), *a.option("--from"));
  // Only an --order that was given is refused; without one, the name order is set further down.
  if (printed.directory && a.option("--order") && selection.order != ItemOrder::kName)
    throw UsageError("a directory is in name order; --order is for --labels");
  const std::string* outOption = a.option("--out");
  if (!outOption) throw UsageError("print needs --out FILE.pdf");
  const std::string dir = a.positional.empty() ? defaultEditionFolder() : a.positional[0];
  requireFolder(dir);
  const OutPath out = outPath(*outOption);
  // The folder must be there, as for every --out: a mistyped one is told, not made.
  requireFolder(out.folder);
  const std::string* tablesFrom = a.option("--tables");
  // What the print reads must not be what it replaces: this list is checked here, before the work,
  // and handed to the write again. The return address file counts as an input too.
  std::vector<std::string> inputs = editionInputs(dir, tablesFrom);
  if (printed.envelope) inputs.push_back(*a.option("--from"));
  refuseInputsAmongOutputs(out.folder, {out.name}, inputs);

  CommandEdition opened;
  openCommandEdition(dir, tablesFrom, opened);
  const CarriedEdition& carried = *opened.tables;
  OpenedEdition& e = opened.e;
  std::vector<std::string>& problems = opened.problems;
  // The first problem is told as the reason, so opening must have left one whenever the pairs are
  // not loaded.
  if (!e.pairsLoaded) throw Failure(dir + ": " + problems.front());
  // A copy, so that the name order of a directory leaves `selection` as the user gave it.
  Selection asked = selection;
  if (printed.directory) asked.order = ItemOrder::kName;
  const std::vector<int> selected = selectItems(e, asked, problems);
  const std::vector<EditionItem> items = readEditionItems(e, problems);
  if (selected.empty()) throw Failure("the selection holds no item; nothing written");
  std::vector<const EditionItem*> chosen;
  // Item numbers start at 1, so item 5 is at items[4]. The pointers keep the order of the
  // selection and point into `items`, which must stay unchanged until the PDF is made.
  for (int item : selected) chosen.push_back(&items[static_cast<size_t>(item) - 1]);

  // Another stream given as `err` is not taken for a terminal, even when descriptor 2 is one.
  const bool terminal = &err == &std::cerr && ::isatty(2);
  Progress progress(err, "printing " + *outOption, terminal);
  std::vector<std::string> cuts;
  const std::string made(carried.madeOn);
  std::string pdf;
  if (printed.sheet) {
    pdf = printLabels(chosen, *printed.sheet, printed.how, made, cuts, progress);
  } else if (printed.envelope) {
    pdf = printEnvelopes(chosen, *printed.envelope, from, made, cuts, progress);
  } else {
    // Its index of keywords and places is made from the tables.
    if (!e.tablesLoaded) throw Failure(dir + ": " + problems.front() + "; no directory printed");
    pdf = printDirectory(chosen, e.store.tables, *printed.paper, made, selectionTold(selection),
                         progress);
  }
  // Written only once the whole PDF is made: a failure while printing leaves an earlier file as it
  // was.
  writeOutputFolder(out.folder, {{out.name, pdf}}, inputs);
  // Cuts are told but, unlike problems, leave the exit status at 0.
  for (const auto& c : cuts) say(err, "kvmr-edition: " + c);
  for (const auto& p : problems) say(err, "kvmr-edition: " + dir + ": " + p);
  return problems.empty() ? 0 : 1;
}

}  // namespace kvmr::tool
