// Names of other scripts as items hold them: each script by the romanisation its names are
// written with abroad, chosen a run of letters at a time.
#include "text/transliteration.hpp"

#include <gtest/gtest.h>

#include "tool/exchange/text_fit.hpp"

namespace kvmr::tool {
namespace {

TEST(Transliteration, NamesOfEachScriptInLatinLetters) {
  const struct {
    const char* script;
    const char* name;
    const char* item;
  } cases[] = {
      {"Russian", "Юлия Щукина", "YULIYA SHCHUKINA"},
      {"Russian", "Жанна Яковлева", "ZHANNA YAKOVLEVA"},
      {"Russian", "Пётр Чайковский", "PETR CHAYKOVSKIY"},
      {"Russian, e at a word's start", "Елена Ёлкина", "YELENA YELKINA"},
      {"Russian, the rules' middle dot goes", "Братск", "BRATSK"},
      {"Ukrainian", "Юлія Щукіна", "YULIYA SHCHUKINA"},
      {"Ukrainian, told by a letter of the next word", "Микола Їжак", "MYKOLA YIZHAK"},
      {"Ukrainian", "Гнат Ґудзь", "HNAT GUDZ'"},
      {"Belarusian", "Францішак Багушэвіч", "FRANTSISHAK BAHUSHEVICH"},
      {"Belarusian", "Ўладзімір", "WLADZIMIR"},
      {"Greek", "Νίκος Παπαδόπουλος", "NIKOS PAPADOPOULOS"},
      {"Greek", "Γιώργος Ευαγγέλου", "GIORGOS EVANGELOU"},
      {"Greek, mp at a word's start", "Μπάμπης", "BAMPIS"},
      {"Arabic, no letter lost", "محمد علي", "MHMD 'LY"},
      {"Hebrew", "דוד בן גוריון", "DWD VN GWRYWN"},
      {"Armenian", "Արամ Խաչատրյան", "ARAM KHACH'ATRYAN"},
      {"Georgian", "შოთა რუსთაველი", "SHOTA RUSTAVELI"},
      {"Japanese kana", "やまだ", "YAMADA"},
      {"Latin beside Cyrillic keeps its own spelling", "Jürgen Щукин", "JUERGEN SHCHUKIN"},
  };
  for (const auto& c : cases) {
    // Starts false for each name, so the check after the call proves that storableText set it.
    bool changed = false;
    EXPECT_EQ(storableText(c.name, changed), c.item) << c.script << ": " << c.name;
    EXPECT_TRUE(changed);
  }
}

// Each sign gives the sound in its own name: Ꮳ, Ꮃ and Ꭹ give TSA, LA and GI, joined into TSALAGI.
TEST(Transliteration, LettersNoRulesKnowAreSpelledFromTheirNamesNotAsQuestionMarks) {
  const struct {
    const char* script;
    const char* name;
    const char* item;
  } cases[] = {
      {"Cherokee", "ᏣᎳᎩ", "TSALAGI"},
      {"Tifinagh", "ⵜⴰⵎⴰⵣⵉⵖⵜ", "TAMAZIGHT"},
      {"Yi", "ꆈꌠ", "NUOSU"},
  };
  for (const auto& c : cases) {
    bool changed = false;
    EXPECT_EQ(storableText(c.name, changed), c.item) << c.script;
  }
  // Khmer, Lao and a Tatar letter: spelled somehow, never as a question mark.
  for (const char* name : {"កម្ពុជា", "ພາສາລາວ", "Җәлил"}) {
    bool changed = false;
    const std::string item = storableText(name, changed);
    // An empty item holds no question mark either, so it is ruled out on its own.
    EXPECT_FALSE(item.empty()) << name;
    EXPECT_EQ(item.find('?'), std::string::npos) << name << " -> " << item;
  }
}

TEST(Transliteration, LatinAndSignsOutsideARunStayAsTheyWere) {
  // latinSpelling leaves ü, é and small letters as they are; it is storableText that makes JUERGEN
  // of Jürgen.
  EXPECT_EQ(latinSpelling("Müller, Café 12"), "Müller, Café 12");
  // Signs between two scripts belong to neither run.
  EXPECT_EQ(latinSpelling("Иван (Ivan) Νίκος!"), "Ivan (Ivan) Nikos!");
  EXPECT_EQ(latinSpelling(""), "");
  // The byte 0xff occurs nowhere in valid UTF-8 and has to come through unchanged. The blank after
  // it also ends the hex escape, which would otherwise take in the b of byte.
  EXPECT_EQ(latinSpelling("bad \xff byte"), "bad \xff byte");
}

}  // namespace
}  // namespace kvmr::tool
