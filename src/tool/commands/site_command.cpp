#include "tool/commands/site_command.hpp"

#include <filesystem>
#include <ostream>

#include "store/database.hpp"
#include "tool/edition/edition_items.hpp"
#include "tool/edition/opened_edition.hpp"
#include "tool/edition/selection.hpp"
#include "tool/site/site.hpp"
#include "tool/support/arguments.hpp"
#include "tool/support/failure.hpp"
#include "tool/support/input.hpp"
#include "tool/support/output.hpp"
#include "tool/support/words.hpp"

namespace kvmr::tool {

namespace {

// The day of an edition that does not say when it was made.
constexpr std::string_view kFirstEditionDay = "1992-10-31";

// What the selection asked for, in words, for the page to say.
std::string selectionWords(const Selection& s) {
  std::string out;
  const auto add = [&](const std::string& what, const std::vector<std::string>& values) {
    if (values.empty()) return;
    std::string part = what;
    for (size_t i = 0; i < values.size(); ++i) part += (i ? " or " : " ") + values[i];
    out += (out.empty() ? "" : "; ") + part;
  };
  add("filed under", s.keywords);
  add("at", s.geoCodes);
  add("holding", s.finds);
  return out;
}

// The pieces of an earlier site in `folder` that this one does not write, to be taken away
// with the same commit, so that no stale piece is left among the new ones.
std::vector<std::string> stalePieces(const std::string& folder,
                                     const std::vector<SiteFile>& files) {
  std::vector<std::string> stale;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
    const std::string name = entry.path().filename().string();
    if (!isSitePiece(name)) continue;
    bool written = false;
    for (const auto& f : files) written = written || f.name == name;
    if (!written) stale.push_back(name);
  }
  return stale;
}

}  // namespace

int siteCommand(const std::vector<std::string>& args, std::ostream&, std::ostream& err) {
  std::vector<std::string> allowed = {"--out", "--tables"};
  allowed.insert(allowed.end(), kSelectionOptions.begin(), kSelectionOptions.end());
  const Arguments a = parseArguments(args, 1, allowed, {}, kRepeatedSelectionOptions);
  if (a.positional.size() > 1) throw UsageError("site takes one DIR");
  if (a.option("--order"))
    throw UsageError(
        "a site shows both orders (Items stored, Names by name); --order is not "
        "for site");
  const Selection selection = selectionFrom(a);
  const std::string* out = a.option("--out");
  if (!out) throw UsageError("site needs --out FOLDER");
  const std::string dir = a.positional.empty() ? defaultEditionFolder() : a.positional[0];
  requireFolder(dir);
  // The site's own folder is made when missing, as an edition's is; not the folders above it.
  requireFolderAbove(*out);
  const std::string* tablesFrom = a.option("--tables");

  CommandEdition opened;
  openCommandEdition(dir, tablesFrom, opened);
  const CarriedEdition& carried = *opened.tables;
  OpenedEdition& e = opened.e;
  std::vector<std::string>& problems = opened.problems;
  if (!e.pairsLoaded) throw Failure(dir + ": " + problems.front());
  if (!e.tablesLoaded) throw Failure(dir + ": " + problems.front() + "; no site written");
  const std::vector<int> selected = selectItems(e, selection, problems);
  if (selected.empty()) throw Failure("the selection holds no item; nothing written");
  const std::vector<EditionItem> items = readEditionItems(e, problems);

  const std::vector<SiteFile> files =
      siteFiles(e, selected, items, carried.madeOn.empty() ? kFirstEditionDay : carried.madeOn,
                selectionWords(selection));
  std::vector<OutputFile> outputs;
  for (const auto& f : files) outputs.push_back({f.name, f.bytes});
  for (const auto& name : stalePieces(*out, files)) outputs.push_back({name, {}, true});
  writeOutputFolder(*out, outputs, editionInputs(dir, tablesFrom));
  for (const auto& p : problems) say(err, "kvmr-edition: " + dir + ": " + p);
  return problems.empty() ? 0 : 1;
}

}  // namespace kvmr::tool
