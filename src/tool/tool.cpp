// The command line of kvmr-edition: the usage, and each command word sent to its command.

#include "tool/tool.hpp"

#include <algorithm>
#include <iterator>
#include <ostream>
#include <string_view>

#include "store/errors.hpp"
#include "tool/commands/build_command.hpp"
#include "tool/commands/check_command.hpp"
#include "tool/commands/dump_command.hpp"
#include "tool/commands/edit_command.hpp"
#include "tool/commands/export_command.hpp"
#include "tool/commands/import_command.hpp"
#include "tool/commands/list_command.hpp"
#include "tool/commands/merge_command.hpp"
#include "tool/commands/print_command.hpp"
#include "tool/commands/query_command.hpp"
#include "tool/commands/site_command.hpp"
#include "tool/support/arguments.hpp"
#include "tool/support/output.hpp"
#include "tool/support/words.hpp"

namespace kvmr::tool {

namespace {

// Turns the command line's words into a call of one command, and whatever that command throws into
// a message and an exit status. runTool looks the first word up in kCommands, hands the whole
// argument list to the function found there and passes its status back. The help has no text of
// its own per command: formsOf, entriesOf and helpOf cut it out of kUsageText by its blank lines
// and indentation, so the layout of that text is part of the logic. Help goes to the output stream
// with status 0; usage and error messages go to the error stream with status 1 or 2.
constexpr int kFailed = 1;
// The status for a command line that could not be understood; kFailed is for a command that was
// started and threw something other than a usage error.
constexpr int kUsage = 2;

// Read by code as well as by people. The first two blank lines split it into three blocks: the
// forms, what each command does, and the notes on options. Another blank line inside the first two
// blocks would shift those borders. A form has "kvmr-edition" at column 7, and an entry of the
// later blocks is indented by exactly two, with its further lines indented deeper.
const char* const kUsageText =
    "usage: kvmr-edition build SOURCE [--out DIR] [--date YYYY-MM-DD] [--no-wait]\n"
    "                          [--quiet]\n"
    "       kvmr-edition check [DIR] [--tables DIR] [--repair [--no-wait]]\n"
    "       kvmr-edition dump [DIR] [--format text|csv|json|vcard|vcard3|vcard4|items|\n"
    "                         mutt-aliases]\n"
    "                         [--tables DIR] [SELECTION] [--order stored|name]\n"
    "       kvmr-edition import FILE|DIR|- [--out SOURCE [--force]] [--keyword WORD]\n"
    "                          [--quiet]\n"
    "       kvmr-edition print [DIR] --labels SHEET [--start N] [--offset X,Y] [--outline]\n"
    "                          --out FILE.pdf [SELECTION] [--order stored|name] [--tables DIR]\n"
    "                          SHEET: letter-30|letter-20|letter-14|letter-10|a4-21|a4-24|\n"
    "                          a4-14|a4-16|a4-21-edge|a4-24-edge, a product number, or\n"
    "                          WxH@COLSxROWS [--pitch AxD] [--margins L,T] [--paper a4]\n"
    "       kvmr-edition print [DIR] --envelopes dl|c5|10 --from FILE --out FILE.pdf\n"
    "                          [SELECTION] [--order stored|name] [--tables DIR]\n"
    "       kvmr-edition print [DIR] --directory [--paper letter|a4] --out FILE.pdf\n"
    "                          [SELECTION] [--tables DIR]\n"
    "       kvmr-edition query [DIR] TEXT [--format "
    "mutt|addresses|text|csv|json|vcard|vcard3|vcard4]\n"
    "                         [--tables DIR] [SELECTION] [--order stored|name]\n"
    "       kvmr-edition site [DIR] --out FOLDER [SELECTION] [--tables DIR]\n"
    "       kvmr-edition export [DIR] --vdir FOLDER [SELECTION] [--tables DIR] [--no-wait]\n"
    "       kvmr-edition merge SOURCE FILE... [--keyword WORD] [--delete-missing] [--no-wait]\n"
    "                          [--quiet]\n"
    "       kvmr-edition edit [DIR] [--date YYYY-MM-DD] [--retries N] [--no-wait]\n"
    "       kvmr-edition list keywords|geo [DIR] [--tables DIR]\n"
    "\n"
    "  build  read an edition's source (items.txt) and write its database files\n"
    "         (KVMR.CDB, .RP, .KP, .NP), carried tables (tables.txt, pairs.bin,\n"
    "         counts.txt) and the day it was made (date.txt: today, or --date) into DIR;\n"
    "         the items may come in any order: they are stored in the edition's\n"
    "         (US by ZIP, then countries, then those without an address);\n"
    "         it waits while another kvmr-edition writes DIR (--no-wait: ends instead)\n"
    "  check  report every damage found in the edition in DIR (status 1 when damaged);\n"
    "         --repair first finishes or takes back a build that was cut off\n"
    "  dump   write every item of the edition in DIR: as text, CSV, JSON, vCard (each\n"
    "         contact's card as it came, in its version; vcard3, vcard4: all in one) or\n"
    "         as a source (items) that build turns into the same edition, or as a\n"
    "         mail reader's aliases (mutt-aliases: a line for each e-mail address)\n"
    "  import turn an address book (vCard, CSV, abook's own file or a mutt alias file,\n"
    "         told by its content) into a source for build, written to\n"
    "         SOURCE or the standard output; contacts without categories are filed\n"
    "         under WORD (CONTACT if not given); an existing SOURCE is replaced only\n"
    "         with --force. DIR: every .vcf file in it, read as one address book;\n"
    "         -: the standard input\n"
    "  print  write the items as mailing labels into a PDF file: one label each (name,\n"
    "         address, location), beginning on label N of the first sheet; as\n"
    "         envelopes with the return address in FILE; or as a directory: a title\n"
    "         page, the entries in name order in two columns, an index of keywords and\n"
    "         one of states, SCFs and countries\n"
    "  query  for a mail reader: a line saying how many matched, then for each e-mail\n"
    "         address of each item holding TEXT (as ITEM mode's / finds it) the address,\n"
    "         the name and the location line, separated by tabs (addresses: those lines\n"
    "         alone; text...vcard3: the items whole, as dump writes them); status 1 when\n"
    "         no address (no item, for the formats of dump) was found\n"
    "  export write each item's card (as dump --format vcard writes it) into a file of\n"
    "         its own in FOLDER, named by its UID, as vdirsyncer and khard keep them:\n"
    "         a file is rewritten only when its card changed, and the files of items\n"
    "         that left the edition are removed, only those this export wrote\n"
    "  site   write the items as a static web site into FOLDER: one page with the four\n"
    "         ways (items, names, keywords, geo) and a find, its stylesheet and script,\n"
    "         and the data in pieces; it works from any web server and from file://\n"
    "  merge  add the contacts of vCard or CSV address books to SOURCE: a contact\n"
    "         that matches an item (by UID, else by name and a phone or postal code)\n"
    "         updates it three ways (what only the book changed is taken, what only\n"
    "         SOURCE changed stays, what both changed keeps SOURCE's and is told); the\n"
    "         others are added; items gone from the book are named (--delete-missing:\n"
    "         removed); SOURCE is replaced whole or not at all\n"
    "  edit   open the edition in DIR as a source (as dump --format items writes it) in\n"
    "         $VISUAL or $EDITOR, and build it when the editor ends; when it does not\n"
    "         build, the editor opens again with each problem as a comment at its line;\n"
    "         the edition is replaced only by a source that builds, and keeps its day\n"
    "         unless --date gives another; without a terminal the editor has one try\n"
    "         (--retries N: N more)\n"
    "  list   the keywords (as KEYWORD mode lists them) or the geo codes (states,\n"
    "         SCFs, countries) of the edition, one a line: what --keyword and --geo take\n"
    "\n"
    "  SELECTION: --keyword WORD  the items filed under WORD, as KEYWORD mode lists them\n"
    "             --geo CODE     the items of a state (MA), an SCF (010) or a country\n"
    "             --find TEXT    the items whose text holds TEXT (capitals or not)\n"
    "             Different options must all hold; one given again adds its items.\n"
    "  --order       stored (ZIP order, the default) or name\n"
    "  --tables DIR  read the carried tables from DIR instead of the edition's own\n"
    "                (or, for an edition that carries none, those built into this program)\n"
    "  --quiet       only errors and the closing count, none of the notes on each\n"
    "                contact or item\n"
    "  --            ends the options: every word after it is a DIR, FILE or TEXT\n"
    "  DIR           the edition's folder; when not given, $KVMR_EDITION, else\n"
    "                $XDG_DATA_HOME/kvmr/edition (~/.local/share/kvmr/edition), which\n"
    "                build writes when it has no --out\n"
    "  An option's value may also follow it after '=': --out=DIR.\n"
    "  kvmr-edition COMMAND --help tells that command's forms and options alone.\n";

using Command = int (*)(const std::vector<std::string>&, std::ostream&, std::ostream&);

// Pairs a first argument with its function; the text must match the argument exactly, capitals
// included.
struct CommandWord {
  std::string_view word;
  Command command;
};

// Consulted both to run a command and to check the word after "help". The order of the rows does
// not matter, but each word also needs a form and an entry in kUsageText: without a form, formsOf
// falls back to the whole block of forms.
constexpr CommandWord kCommands[] = {
    {"build", buildCommand},   {"check", checkCommand},   {"dump", dumpCommand},
    {"edit", editCommand},     {"import", importCommand}, {"merge", mergeCommand},
    {"print", printCommand},   {"query", queryCommand},   {"site", siteCommand},
    {"export", exportCommand}, {"list", listCommand},
};

// The forms of the usage's first block that begin with `command` (with the lines that go on
// each of them), or the whole block when `command` is no command of the table.
std::string formsOf(std::string_view command) {
  const std::string_view text = kUsageText;
  // The + 1 keeps the line feed that ends the last form. The loop below relies on every line
  // having one: without it find would return npos, end would wrap to 0, and the loop would start
  // over without end.
  const std::string_view forms = text.substr(0, text.find("\n\n") + 1);
  std::string out;
  // Carries over from line to line, so a line that goes on a form is taken or left along with the
  // form's first line.
  bool taking = false;
  for (size_t at = 0; at < forms.size();) {
    const size_t end = forms.find('\n', at) + 1;
    const std::string_view line = forms.substr(at, end - at);
    const size_t name = line.find("kvmr-edition ");
    // "usage: " and the seven spaces under it are equally wide, so a form's program name stands at
    // 7. One found further right is part of some other text and does not begin a form.
    if (name != std::string_view::npos && name < 8) {
      // 13 is the length of "kvmr-edition " with its space, so rest begins at the command word:
      // "dump [DIR] ..." is compared as "dump".
      const std::string_view rest = line.substr(name + 13);
      taking = rest.substr(0, rest.find(' ')) == command;
    }
    if (taking) out += line;
    at = end;
  }
  // Reached for an unknown word and for the empty default that usage passes on, since no form has
  // an empty command word.
  if (out.empty()) return std::string(forms);
  // Both strings are seven characters, so the columns of the lines that go on the form still line
  // up. Only the first form gets the label: of the three for print, the second and third keep
  // their spaces. The form of build carries the label already.
  if (out.starts_with("       ")) out.replace(0, 7, "usage: ");
  return out;
}

// The entries of a block of the usage (an entry: a line indented by two, and the lines indented
// deeper that go on it) whose first word `keep` accepts.
template <typename Keep>
std::string entriesOf(std::string_view block, Keep keep) {
  std::string out;
  bool taking = false;
  for (size_t at = 0; at < block.size();) {
    size_t end = block.find('\n', at);
    // Unlike formsOf, this takes a block whose last line has no line feed; that line then runs to
    // the end of the block.
    end = end == std::string_view::npos ? block.size() : end + 1;
    const std::string_view line = block.substr(at, end - at);
    // A character in the third column begins an entry, as in "  build  read". A deeper line has a
    // space there and a blank line is too short, so both leave taking as it was.
    if (line.size() > 2 && line[2] != ' ') {
      const std::string_view rest = line.substr(2);
      std::string_view first = rest.substr(0, rest.find(' '));
      // Lets "SELECTION:" in the notes be compared as "SELECTION", the way the forms spell it.
      if (first.ends_with(':')) first.remove_suffix(1);
      taking = keep(first);
    }
    // The block of commands is cut with its closing blank line, which would otherwise be added
    // after its last entry, list, on top of the one helpOf puts there itself.
    if (taking && line != "\n") out += line;
    at = end;
  }
  return out;
}

// One command's usage: its forms, what it does, and the notes on the options its forms name.
std::string helpOf(std::string_view command) {
  const std::string_view text = kUsageText;
  // Each + 2 steps over the two line feeds found, to the first character of the next block. The
  // second search starts from what, so that it finds the next blank line and not the same one
  // again.
  const size_t what = text.find("\n\n") + 2;
  const size_t notes = text.find("\n\n", what) + 2;
  const std::string forms = formsOf(command);
  std::string help = forms + "\n";
  help += entriesOf(text.substr(what, notes - what),
                    [&](std::string_view word) { return word == command; });
  help += "\n";
  help += entriesOf(text.substr(notes), [&](std::string_view word) {
    // The note on the default folder is kept only where the forms show DIR as optional. "[--out
    // DIR]" brings it in for build, while import, whose DIR is an address book's folder, and merge
    // go without it.
    if (word == "DIR")  // the default edition, for the commands that may go without one
      return forms.find("[DIR]") != std::string::npos ||
             forms.find("[--out DIR]") != std::string::npos;
    // For build this keeps --quiet, which its form names, and drops SELECTION, --order and
    // --tables, which it does not. Notes that begin with another word, such as the one on
    // "--out=DIR", hold for every command and stay, as does "--".
    const bool option = word.starts_with("--") || word == "SELECTION";
    return !option || word == "--" || forms.find(word) != std::string::npos;
  });
  return help;
}

// A wrong word is told first, then only the forms of the command it was given to, so that
// the reason stays in sight; --help gives the whole usage.
int usage(std::ostream& err, const std::string& why, std::string_view command = {}) {
  // Only the reason goes through say, since it may repeat an argument. The forms are written to
  // the stream directly, because say would show their line feeds as \x0a.
  say(err, "kvmr-edition: " + why);
  err << formsOf(command) << "(kvmr-edition --help tells every command and option)\n";
  return kUsage;
}

}  // namespace

// The arguments come without the program's name: args[0] is the command word, and the command
// receives the list with that word still in front.
int runTool(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  try {
    if (args.empty()) return usage(err, "no command");
    const std::string& word = args[0];
    int status = 0;
    if (word == "--help" || word == "-h" || word == "help") {
      // Only "help WORD" asks for one command; "--help WORD", or "help" with more than one word
      // after it, prints the whole usage.
      const bool one = args.size() == 2 && word == "help";
      // Checked before helpOf, which would not notice an unknown word: formsOf would answer it
      // with all the forms, and the command would end with status 0.
      if (one && std::none_of(std::begin(kCommands), std::end(kCommands),
                              [&](const CommandWord& c) { return c.word == args[1]; }))
        return usage(err, "unknown command " + args[1]);
      out << (one ? helpOf(args[1]) : std::string(kUsageText));
    } else if (word == "--version") {
      out << "kvmr-edition 1.0.0\n";
    } else {
      Command command = nullptr;
      // Goes through the whole table without stopping, so if a word stood there twice the later
      // row would run.
      for (const auto& c : kCommands)
        if (c.word == word) command = c.command;
      if (!command) return usage(err, "unknown command " + word);
      try {
        status = command(args, out, err);
      } catch (const HelpRequested&) {
        // A command asks for its help by throwing, so the assignment to status never happened and
        // it is still 0. The help then passes through finishOutput like any other output.
        out << helpOf(word);
      }
    }
    // Must come before the return: output may still sit in a buffer, and a failed write may show
    // only when it is flushed. If this throws, the command's own status is dropped and a handler
    // below decides.
    finishOutput(out, "the output");
    return status;
  } catch (const UsageError& wrong) {
    // Handlers are tried from the top, so the one for std::exception has to stay last, or it would
    // take every class derived from it before its own handler could. Here args[0] picks the forms
    // to show, and the test for an empty list keeps it from being read when there is none.
    return usage(err, wrong.what(), args.empty() ? std::string_view{} : args[0]);
  } catch (const RuntimeError& error) {
    // What the browser would stop on, with the same words for its number.
    const char* words = errorWords(error.number());
    // errorWords may give null for a number; the message then ends after what() with no
    // parentheses.
    say(err, std::string("kvmr-edition: ") + error.what() +
                 (words ? std::string(" (") + words + ")" : std::string()));
    return kFailed;
  } catch (const std::exception& error) {
    // Whatever else derives from std::exception, such as a failed allocation, ends as one line and
    // status 1, without the usage.
    say(err, std::string("kvmr-edition: ") + error.what());
    return kFailed;
  }
}

}  // namespace kvmr::tool
