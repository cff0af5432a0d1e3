// The store file itself: the reference cipher against the published vectors, the enciphered and
// the plain form, bad input of every kind (loads what it can, keeps a copy of what it could not
// read before replacing it), a 50 MB file, and seeded random input over the three store readers.
#include <gtest/gtest.h>
#include <windows.h>

#include <random>

#include "codecs/blowfish.h"
#include "scripts/market_download_store.h"
#include "scripts/script_manager.h"
#include "scripts/store_file.h"
#include "scripts/task_manager.h"
#include "store_test_support.h"

using namespace store_test;

namespace {

// Reads two hex digits at a time, so "4EF9" gives the bytes 0x4E and 0xF9. A trailing odd digit is
// dropped by the loop condition, and a pair that is not hex makes std::stoi throw.
std::string Unhex(const std::string& hex) {
    std::string bytes;
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
    return bytes;
}

// Writes the 8 bytes as 16 upper-case hex digits. Each snprintf call has room for two digits and a
// terminator, and the last terminator lands in text[16]. The upper case matters because the
// vectors are compared as text.
std::string HexOfBlock(const unsigned char* block) {
    char text[17];
    for (int i = 0; i < 8; ++i) std::snprintf(text + 2 * i, 3, "%02X", block[i]);
    return text;
}

// The program folder is joined directly to the path, so it must end with a backslash, as the
// scratch folders do.
std::string ListPath(const std::string& program) {
    return program + "config\\Script.cfg";
}

// A manager built fresh reads the file as it is on disk now, so this counts what a later start of
// the program would load.
size_t LoadedScripts(const std::string& program) {
    return CScriptManager(program, program + "users\\").GetScriptList().size();
}

}  // namespace

TEST(ReferenceCipher, MatchesThePublishedVectors) {
    struct Vector {
        const char* key;
        const char* plain;
        const char* cipher;
    };
    // Each row holds a key, a plain block and the expected cipher block, each as 16 hex digits (8
    // bytes).
    const Vector vectors[] = {
        {"0000000000000000", "0000000000000000", "4EF997456198DD78"},
        {"FFFFFFFFFFFFFFFF", "FFFFFFFFFFFFFFFF", "51866FD5B85ECB8A"},
        {"3000000000000000", "1000000000000001", "7D856F9A613063F2"},
        {"1111111111111111", "1111111111111111", "2466DD878B963C9D"},
        {"0123456789ABCDEF", "1111111111111111", "61F9C3802281B096"},
        {"FEDCBA9876543210", "0123456789ABCDEF", "0ACEAB0FC6A0A28D"},
    };
    // Checks the generated word table at both ends before the vectors use it, so a wrong table
    // shows up here rather than as mismatched cipher text.
    EXPECT_EQ(0x243F6A88u, PiFractionWords(1042)[0]);
    EXPECT_EQ(0x3AC372E6u, PiFractionWords(1042)[1041]) << "the last word of the fourth S-box";
    for (const Vector& v : vectors) {
        const std::string plain = Unhex(v.plain);
        unsigned char block[8];
        // Each plain text in the table has 16 hex digits, so Unhex yields exactly 8 bytes and the
        // copy fills the block with none left over or missing.
        std::copy(plain.begin(), plain.end(), block);
        ReferenceBlowfish(Unhex(v.key)).EncryptBytes(block);
        EXPECT_EQ(v.cipher, HexOfBlock(block)) << "key " << v.key;
    }
}

TEST(StoreFile, EncodesTheFormattedDocumentWithAZeroByteEnciphered) {
    JsonPtr document = ParseJson("{\"名\":[1,\"x\"],\"empty\":{},\"list\":[]}");
    ASSERT_TRUE(document);
    // The printed form indents with tabs and puts a tab after each colon. Non-empty arrays stay on
    // one line with ", " between items, an empty object spans two lines, and an empty array stays
    // "[]".
    const std::string formatted = "{\n\t\"名\":\t[1, \"x\"],\n\t\"empty\":\t{\n\t},\n\t\"list\":\t[]\n}";
    const CStoreFile enciphered("unused", kScriptKey);
    EXPECT_EQ(StoreHexOf(kScriptKey, formatted), enciphered.Encode(document.get()));
    EXPECT_EQ(formatted, enciphered.Decode(StoreHexOf(kScriptKey, formatted)));
    const CStoreFile plain("unused", "");
    EXPECT_EQ(formatted, plain.Encode(document.get()));

    // A text whose length with its zero byte is a multiple of 8 gets no further padding.
    EXPECT_EQ(16u, StoreHexOf(kScriptKey, "1234567").size());
    // The JSON string "12345" prints as 7 characters with its quotes. With the zero byte that
    // makes 8, exactly one block, which is 16 hex digits.
    EXPECT_EQ(16u, enciphered.Encode(ParseJson("\"12345\"").get()).size());
    // "123456" prints as 8 characters, so the zero byte starts a second block: 2 blocks give 32
    // hex digits.
    EXPECT_EQ(32u, enciphered.Encode(ParseJson("\"123456\"").get()).size());
}

TEST(StoreFile, BadInputLoadsWhatItCanAndKeepsACopyBeforeReplacing) {
    const std::vector<HandScript> three = {
        {"a", "fa", "UA", 1, "1", -1}, {"b", "fb", "UB", 0, "2", 5}, {"c", "fc", "UC", 2, "3", 6}};
    const std::string text = HandScriptList(three);
    const std::string good = StoreHexOf(kScriptKey, text);
    // Where the second element's text ends, as a whole number of enciphered blocks in hex digits.
    const size_t secondEnds = text.find("}, {", text.find("}, {") + 1) + 1;
    // Rounds up to the next multiple of 8 strictly above secondEnds, adding a full block when it
    // is already a multiple, then doubles it for hex digits. For example, secondEnds 100 gives 104
    // bytes, which is 208 digits. The assert keeps at least two more blocks after the cut, so the
    // cut cases really lose the third element.
    const size_t cutAfterTwo = (secondEnds + 8) / 8 * 8 * 2;
    ASSERT_LT(cutAfterTwo + 32, good.size());

    struct Case {
        std::string name;
        std::string bytes;
        size_t loads;
        bool copyKept;
    };
    // Only the empty file and the exact hex, in either letter case, leave no copy. Odd length and
    // a trailing line end still load all three but count as damaged, so saving keeps the original.
    const Case cases[] = {
        {"empty", "", 0, false},
        {"whole", good, 3, false},
        {"lower case hex",
         [&] {
             std::string lower = good;
             for (char& c : lower) c = static_cast<char>(tolower(c));
             return lower;
         }(),
         3, false},
        {"odd length", good + "A", 3, true},
        {"line end after the text", good + "\r\n", 3, true},
        {"non-hex from the start", "Script list, not enciphered", 0, true},
        {"non-hex after two elements", good.substr(0, cutAfterTwo) + "ZZ" + good.substr(cutAfterTwo + 2), 2,
         true},
        {"wrong key", StoreHexOf(kTaskKey, text), 0, true},
        {"valid hex of text that is no JSON", StoreHexOf(kScriptKey, "hello, world"), 0, true},
        {"not an array", StoreHexOf(kScriptKey, "{\"ScriptName\":\"a\"}"), 0, true},
        {"cut after two elements", good.substr(0, cutAfterTwo), 2, true},
        {"cut in the middle of a block", good.substr(0, cutAfterTwo + 7), 2, true},
        {"cut after one byte", good.substr(0, 2), 0, true},
        {"zero bytes", std::string(64, '\0'), 0, true},
        {"element skipped",
         StoreHexOf(kScriptKey, HandScriptList({three[0]}).insert(text.find("}, {") + 1, ", 5")), 1, true},
    };
    // Each case gets its own scratch folder, so a copy from an earlier case can't turn the next
    // one's copy into a numbered ".damaged.N".
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string program = ScratchProgramFolder("bad_input");
        WriteBytes(ListPath(program), c.bytes);
        {
            CScriptManager store(program, program + "users\\");
            EXPECT_EQ(c.loads, store.GetScriptList().size());
            EXPECT_FALSE(Exists(ListPath(program) + ".damaged")) << "loading alone copies nothing";
            store.ExecSettingIndex = 1;  // something changed: the store saves
            // The copy is only expected to appear now, when the save replaces the file that was
            // read.
            store.SerializationImp();
        }
        EXPECT_EQ(c.copyKept, Exists(ListPath(program) + ".damaged"));
        if (c.copyKept) {
            EXPECT_EQ(c.bytes, ReadBytes(ListPath(program) + ".damaged")) << "the copy is the file as found";
        }
        EXPECT_EQ(c.loads, LoadedScripts(program)) << "what was read is saved whole";
        if (c.loads > 0) {
            // The saved list decodes to exactly the first c.loads hand-made elements, so a partial
            // read keeps a leading run in the original order.
            EXPECT_EQ(HandScriptList(std::vector<HandScript>(three.begin(), three.begin() + c.loads)),
                      PlainOf(kScriptKey, ReadBytes(ListPath(program))))
                << "the elements read come back in order";
        }
    }
}

TEST(StoreFile, EachDamagedFileGetsItsOwnCopyAndCopiesAreNeverOverwritten) {
    const std::string program = ScratchProgramFolder("damaged_copies");
    const std::string list = ListPath(program);
    // Three separate damaged files are each saved over. The first copy takes the plain ".damaged"
    // name and later ones take the next free number, as the checks below show.
    for (int incident = 1; incident <= 3; ++incident) {
        WriteBytes(list, "damage number " + std::to_string(incident));
        CScriptManager store(program, program + "users\\");
        store.SerializationImp();
    }
    EXPECT_EQ("damage number 1", ReadBytes(list + ".damaged"));
    EXPECT_EQ("damage number 2", ReadBytes(list + ".damaged.2"));
    EXPECT_EQ("damage number 3", ReadBytes(list + ".damaged.3"));
    EXPECT_FALSE(Exists(list)) << "the empty list that was read is saved as no file";

    // A file that could not be read is not replaced while its copy cannot be made (another
    // program holds it open without sharing).
    WriteBytes(list, "held by another program");
    // A share mode of 0 lets no other handle open the file, so the store can neither read it nor
    // copy it.
    HANDLE held = CreateFileA(list.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, held);
    {
        CStoreFile file(list, kScriptKey);
        // A file that exists but can't be opened loads as Damaged, not Missing, so the store
        // refuses both to save over it and to remove it.
        EXPECT_EQ(StoreLoadState::Damaged, file.Load().state);
        JsonPtr one = ParseJson("[1]");
        EXPECT_FALSE(file.Save(one.get()));
        EXPECT_FALSE(file.Remove());
    }
    CloseHandle(held);
    EXPECT_EQ("held by another program", ReadBytes(list));
    EXPECT_FALSE(Exists(list + ".damaged.4"));
}

TEST(StoreFile, LoadStatesOfTheStoreFile) {
    const std::string folder = ScratchFolder("load_states");
    CStoreFile file(folder + "s.cfg", kScriptKey);
    EXPECT_EQ(StoreLoadState::Missing, file.Load().state);
    // An empty file counts as Missing, like an absent one, and is not marked damaged.
    WriteBytes(folder + "s.cfg", "");
    EXPECT_EQ(StoreLoadState::Missing, file.Load().state);
    EXPECT_FALSE(file.damaged());
    WriteBytes(folder + "s.cfg", StoreHexOf(kScriptKey, "[1,2]"));
    EXPECT_EQ(StoreLoadState::Whole, file.Load().state);
    // "[1,2" plus its zero byte is 5 bytes, padded to one block of 16 hex digits, so substr keeps
    // it all. The partial state comes from the missing "]", and the unterminated 2 is dropped,
    // leaving "[1]".
    WriteBytes(folder + "s.cfg", StoreHexOf(kScriptKey, "[1,2").substr(0, 16));
    const StoreLoadResult partial = file.Load();
    EXPECT_EQ(StoreLoadState::Partial, partial.state);
    EXPECT_EQ("[1]", PrintCompact(partial.document.get()));
    EXPECT_TRUE(file.damaged());
}

TEST(StoreFile, AFiftyMegabyteFileLoadsWhatItCan) {
    // 130 000 scripts, 53 MB of text; the last element is cut off in the middle.
    const std::vector<HandScript> scripts = ManyScripts(130000, 50);
    const std::string text = HandScriptList(scripts);
    std::string hex = StoreHexOf(kScriptKey, text);
    ASSERT_GT(hex.size(), 50u * 1000 * 1000);
    const size_t lastBegins = text.rfind("{\n");
    // Keeps the text up to 40 bytes past the start of the last element, rounded down to whole
    // blocks and doubled for hex. For example, lastBegins 1000 gives 1040 bytes, which is 2080
    // digits.
    hex.resize((lastBegins + 40) / 8 * 8 * 2);
    const std::string program = ScratchProgramFolder("fifty_mb");
    WriteBytes(ListPath(program), hex);
    EXPECT_EQ(scripts.size() - 1, LoadedScripts(program));

    // Fifty megabytes of text that is no cipher text at all.
    WriteBytes(ListPath(program), std::string(50u * 1000 * 1000, 'x'));
    // Fifty megabytes that are not hex at all load nothing.
    EXPECT_EQ(0u, LoadedScripts(program));
}

TEST(StoreFile, SeededRandomInputNeverCrashesTheStoreReaders) {
    // A fixed seed makes every round repeatable, so a failure reported under SCOPED_TRACE(round)
    // can be rerun exactly.
    std::mt19937 random(20261213);
    const std::string good = HandScriptList(ManyScripts(6, 1));
    // The pieces mix the key names the three stores read with awkward values: a number too large
    // for a double, an escaped zero, raw non-ASCII bytes and spaces.
    const char* const pieces[] = {"{",
                                  "}",
                                  "[",
                                  "]",
                                  ",",
                                  ":",
                                  "\"ScriptName\"",
                                  "\"UUID\"",
                                  "\"Type\"",
                                  "1",
                                  "-1e309",
                                  "\"x\"",
                                  "null",
                                  "true",
                                  "\"scriptid\"",
                                  "\"info\"",
                                  "\"device\"",
                                  "\"TaskID\"",
                                  "\"Tool\"",
                                  "\"Device\"",
                                  "\"State\"",
                                  "\"ScriptId\"",
                                  "\"\\u0000\"",
                                  "\"\xB2\xE2\"",
                                  " ",
                                  "\"TaskName\"",
                                  "\"Time\"",
                                  "\"IsDel\"",
                                  "1e20",
                                  "\"name\""};
    // Joins 0 to 39 random pieces. The result may be empty and is seldom valid JSON.
    const auto randomJson = [&] {
        std::string text;
        const int count = random() % 40;
        for (int i = 0; i < count; ++i) text += pieces[random() % std::size(pieces)];
        return text;
    };
    // Takes its input by value and makes 1 to 4 edits: overwrite a byte, cut at a position, insert
    // a hex digit or the non-hex Z, or erase up to 8 bytes. The loop stops early once the string
    // is empty.
    const auto mutate = [&](std::string bytes) {
        const int edits = 1 + random() % 4;
        for (int i = 0; i < edits && !bytes.empty(); ++i) {
            const size_t at = random() % bytes.size();
            switch (random() % 4) {
                case 0:
                    bytes[at] = static_cast<char>(random());
                    break;
                case 1:
                    // A cut at position 0 empties the string, which ends the remaining edits.
                    bytes.resize(at);
                    break;
                case 2:
                    bytes.insert(at, 1, "0123456789ABCDEFZ"[random() % 17]);
                    break;
                default:
                    bytes.erase(at, 1 + random() % 8);
                    break;
            }
        }
        return bytes;
    };
    const std::string program = ScratchProgramFolder("random_input");
    const std::string config = program + "config\\";
    for (int round = 0; round < 2000; ++round) {
        SCOPED_TRACE(round);
        std::string plain;
        // The script list's text is a random array, bare random pieces, or the valid six-script
        // list with edits.
        switch (random() % 3) {
            case 0:
                plain = "[" + randomJson() + "]";
                break;
            case 1:
                plain = randomJson();
                break;
            default:
                plain = mutate(good);
                break;
        }
        // One round in four writes the list as plain text, to exercise the form that has no
        // cipher.
        const bool enciphered = random() % 4 != 0;
        const std::string scriptHex = enciphered ? StoreHexOf(kScriptKey, plain) : plain;
        // Two rounds in three write the hex as enciphered. The third mutates the hex itself, so
        // odd lengths and non-hex digits reach the reader.
        WriteBytes(config + "Script.cfg", random() % 3 ? scriptHex : mutate(scriptHex));
        WriteBytes(config + "Scriptcfg.cfg", StoreHexOf(kScriptKey, "[" + randomJson() + "]"));
        WriteBytes(config + "ScriptData.cfg", mutate(StoreHexOf(kScriptKey, "{" + randomJson() + "}")));
        // The task file is enciphered with the task key, so half the rounds feed the task reader a
        // mutated copy of the script text.
        WriteBytes(config + "Task.cfg",
                   StoreHexOf(kTaskKey, random() % 2 ? "[" + randomJson() + "]" : mutate(plain)));
        WriteBytes(config + "marketdownload.cfg", random() % 2 ? "[" + randomJson() + "]" : mutate(plain));

        // All three readers load in the same round. The task and market stores are given the
        // script manager, so they see whatever it managed to load.
        CScriptManager scripts(program, program + "users\\");
        CTaskManager tasks(program, scripts);
        MarketDownloadStore market(program, scripts, [] { return std::string("me"); });
        // Every loaded script must be found again by its UUID under the same name, whatever the
        // input was.
        for (const ScriptInfo& script : scripts.GetScriptList()) {
            EXPECT_EQ(script.ScriptName, scripts.GetScriptName(script.UUID));
        }
        std::vector<std::string> paths;
        // The results of these lookups are ignored; only that they return without crashing is
        // checked.
        tasks.CollectTaskUiFiles("UA", paths);
        market.IsMarketScriptAllowed("1");
    }
    // The readers left the files alone: loading never writes.
    EXPECT_FALSE(Exists(config + "Script.cfg.damaged"));
}
