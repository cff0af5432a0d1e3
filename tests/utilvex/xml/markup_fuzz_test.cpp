// Random input: 100,000 generated documents. The generator builds the tree it writes (names,
// attributes with their values, text with its references resolved, CDATA, comments, processing
// instructions, in order) next to the text, so that what CMarkup reads back is checked against
// what was written, not against CMarkup itself. A quarter of the documents stay sound: they are
// read back node by node and element by element, then edited at random places, each edit checked
// at once and the whole tree compared with the model after it. The other three quarters are
// damaged at random and then parsed, walked, searched and edited: nothing may crash or loop, the
// text is never changed by parsing, and the index after the edits agrees with a fresh parse.
// The generator is seeded: a failure names its iteration and repeats exactly.
#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "utilvex/markup.h"
#include "xml_test_support.h"

namespace {

// One node of what the generator wrote. Elements hold attributes and children; the other kinds
// hold their content as GetData gives it (text with references resolved, CDATA as it stands,
// the comment's text, the instruction's text after its target).
struct Node {
    int type = CMarkup::TypeElement;
    std::wstring name;  // element name, instruction target, document type name
    std::vector<std::pair<std::wstring, std::wstring>> attribs;
    std::wstring data;
    std::vector<Node> kids;
    bool dataKnown = true;  // false once edits left text whose exact form is the library's choice

    bool HasElementKids() const {
        for (const Node& k : kids)
            if (k.type == CMarkup::TypeElement) return true;
        return false;
    }
    // GetData of an element: text and CDATA of a leaf, comments and instructions left out.
    std::wstring ElementData() const {
        if (HasElementKids()) return std::wstring();
        std::wstring out;
        for (const Node& k : kids)
            if (k.type == CMarkup::TypeText || k.type == CMarkup::TypeWhitespace ||
                k.type == CMarkup::TypeCDataSection)
                out += k.data;
        return out;
    }
};

// A node that is not an element.
Node Leaf(int type, const std::wstring& name, const std::wstring& data) {
    Node node;
    node.type = type;
    node.name = name;
    node.data = data;
    return node;
}

bool OnlyBlanks(const std::wstring& s) {
    return s.find_first_not_of(L" \t\r\n") == std::wstring::npos;
}

// Appends text to the content: runs of text make one node, as the parser sees them.
void AddText(std::vector<Node>& kids, const std::wstring& decoded) {
    if (decoded.empty()) return;
    if (kids.empty() ||
        (kids.back().type != CMarkup::TypeText && kids.back().type != CMarkup::TypeWhitespace)) {
        kids.push_back(Node());
        kids.back().type = CMarkup::TypeWhitespace;
        kids.back().name = L"#text";
    }
    kids.back().data += decoded;
    kids.back().type = OnlyBlanks(kids.back().data) ? CMarkup::TypeWhitespace : CMarkup::TypeText;
}

class DocGenerator {
public:
    explicit DocGenerator(unsigned seed) : rng_(seed) {}

    int Pick(int n) { return static_cast<int>(rng_() % static_cast<unsigned>(n)); }

    std::wstring Name() {
        static const wchar_t* const names[] = {L"a", L"b", L"item", L"x:y", L"_n", L"\u4E2D", L"row-1", L"A"};
        return names[Pick(8)];
    }

    // A run of text as written (`raw`) and as read back (`decoded`); every reference the pieces
    // hold is worked out here by hand.
    void Text(std::wstring& raw, std::wstring& decoded) {
        struct Piece {
            const wchar_t* raw;
            const wchar_t* decoded;
        };
        static const Piece pieces[] = {
            {L"t", L"t"},           {L" ", L" "},         {L"&amp;", L"&"},       {L"&lt;", L"<"},
            {L"&#x41;", L"A"},      {L"&#65;", L"A"},     {L"&euro;", L"\u20AC"}, {L"\r\n", L"\r\n"},
            {L"\u6587", L"\u6587"}, {L"&bad;", L"&bad;"}, {L">", L">"},           {L"\"", L"\""},
            {L"'", L"'"},
        };
        raw.clear();
        decoded.clear();
        for (int i = Pick(4); i > 0; --i) {
            const Piece& p = pieces[Pick(13)];
            raw += p.raw;
            decoded += p.decoded;
        }
    }
    // A text given to an edit: taken as it stands, whatever references it seems to hold.
    std::wstring Text() {
        std::wstring raw, decoded;
        Text(raw, decoded);
        return raw;
    }

    std::wstring Element(int depth, Node& model) {
        model = Node();
        model.name = Name();
        std::wstring s = L"<" + model.name;
        for (int i = Pick(3); i > 0; --i) {
            const std::wstring name = Name() + std::to_wstring(i);
            const bool first = Pick(2) != 0;
            s += L" " + name + (first ? L"=\"v&amp;'\"" : L"='w&lt;\"'");
            model.attribs.emplace_back(name, first ? L"v&'" : L"w<\"");
        }
        if (Pick(4) == 0) return s + (Pick(2) ? L"/>" : L" />");
        s += L">";
        for (int i = depth < 4 ? Pick(4) : 0; i > 0; --i) {
            std::wstring raw, decoded;
            switch (Pick(6)) {
                case 0:
                    Text(raw, decoded);
                    s += raw;
                    AddText(model.kids, decoded);
                    break;
                case 1: {
                    Text(raw, decoded);
                    s += L"<![CDATA[" + raw + L"]]>";
                    model.kids.push_back(Leaf(CMarkup::TypeCDataSection, L"#cdata-section", raw));
                    break;
                }
                case 2: {
                    const std::wstring text = Pick(2) ? L" c " : L"";
                    s += L"<!--" + text + L"-->";
                    model.kids.push_back(Leaf(CMarkup::TypeComment, L"#comment", text));
                    break;
                }
                case 3: {
                    const std::wstring target = Name();
                    s += L"<?pi " + target + L"?>";
                    model.kids.push_back(Leaf(CMarkup::TypeProcessingInstruction, L"pi", target));
                    break;
                }
                default: {
                    Node child;
                    s += Element(depth + 1, child);
                    model.kids.push_back(child);
                }
            }
        }
        return s + L"</" + model.name + L">";
    }

    // A whole document and its top-level nodes.
    std::wstring Document(std::vector<Node>& top) {
        top.clear();
        std::wstring s;
        if (Pick(3) == 0) {
            s += L"<?xml version=\"1.0\"?>\r\n";
            top.push_back(Leaf(CMarkup::TypeProcessingInstruction, L"xml", L"version=\"1.0\""));
            AddText(top, L"\r\n");
        }
        if (Pick(6) == 0) {
            const std::wstring doctype = L"<!DOCTYPE r [<!ELEMENT r ANY>]>";
            s += doctype;
            top.push_back(Leaf(CMarkup::TypeDocumentType, L"r", doctype));
        }
        if (Pick(4) == 0) {
            s += L"<!-- top -->\r\n";
            top.push_back(Leaf(CMarkup::TypeComment, L"#comment", L" top "));
            AddText(top, L"\r\n");
        }
        Node root;
        s += Element(0, root);
        top.push_back(root);
        if (Pick(2)) {
            s += L"\r\n";
            AddText(top, L"\r\n");
        }
        return s;
    }

    void Damage(std::wstring& s) {
        static const wchar_t chars[] = L"<>/!?-[]&;'\"= \r\nabCDATA#x";
        for (int i = 1 + Pick(4); i > 0; --i) {
            const int at = s.empty() ? 0 : Pick(static_cast<int>(s.size()) + 1);
            switch (Pick(5)) {
                case 0:
                    s.insert(s.begin() + at, chars[Pick(static_cast<int>(wcslen(chars)))]);
                    break;
                case 1:
                    if (at < static_cast<int>(s.size())) s.erase(at, 1 + Pick(3));
                    break;
                case 2:
                    s.resize(at);
                    break;
                case 3: {
                    const int from = Pick(static_cast<int>(s.size()) + 1);
                    s.insert(at, s.substr(from, Pick(12)));
                    break;
                }
                default:
                    if (at < static_cast<int>(s.size())) s[at] = chars[Pick(static_cast<int>(wcslen(chars)))];
            }
        }
    }

private:
    std::mt19937 rng_;
};

// ---- reading back ------------------------------------------------------------------------

// Every node, in order, as "type name [attr=value,...] (data) {children}".
void DumpNodes(const std::vector<Node>& nodes, std::wstring& out) {
    for (const Node& n : nodes) {
        out += std::to_wstring(n.type) + L' ' + n.name;
        if (n.type == CMarkup::TypeElement) {
            out += L" [";
            for (const auto& a : n.attribs) out += a.first + L'=' + a.second + L',';
            out += L"] (" + n.ElementData() + L") {";
            DumpNodes(n.kids, out);
            out += L'}';
        } else {
            out += L" (" + n.data + L')';
        }
        out += L'\n';
    }
}

void ReadNodes(CMarkup& xml, std::wstring& out, int depth) {
    while (const int type = xml.FindNode()) {
        out += std::to_wstring(type) + L' ' + xml.GetTagName().str();
        if (type == CMarkup::TypeElement) {
            out += L" [" + AttribText(xml) + L"] (" + xml.GetData().str() + L") {";
            if (depth < 50 && xml.IntoElem()) {
                ReadNodes(xml, out, depth + 1);
                xml.OutOfElem();
            }
            out += L'}';
        } else {
            out += L" (" + xml.GetData().str() + L')';
        }
        out += L'\n';
    }
}

std::wstring ReadAllNodes(CMarkup& xml) {
    std::wstring out;
    xml.ResetPos();
    ReadNodes(xml, out, 0);
    xml.ResetPos();
    return out;
}

// The element tree in the form of DumpTree: "name[attr=value,...](data){children}". The data of
// an element whose text the edits left to the library's choice is read from `xml` at `path`.
void DumpElements(const std::vector<Node>& nodes, std::wstring& out) {
    for (const Node& n : nodes) {
        if (n.type != CMarkup::TypeElement) continue;
        out += n.name + L'[';
        for (const auto& a : n.attribs) out += a.first + L'=' + a.second + L',';
        out += L"](" + (n.dataKnown ? n.ElementData() : std::wstring(L"?")) + L"){";
        DumpElements(n.kids, out);
        out += L'}';
    }
}

void ReadElements(CMarkup& xml, const std::vector<Node>* model, std::wstring& out, int depth) {
    size_t index = 0;  // the model's element at the same place, to learn whether its data is known
    std::vector<const Node*> elements;
    if (model)
        for (const Node& n : *model)
            if (n.type == CMarkup::TypeElement) elements.push_back(&n);
    while (xml.FindElem()) {
        const Node* match = index < elements.size() ? elements[index] : nullptr;
        ++index;
        out += xml.GetTagName().str() + L'[' + AttribText(xml) + L"](" +
               (match && !match->dataKnown ? std::wstring(L"?") : xml.GetData().str()) + L"){";
        if (depth < 50 && xml.IntoElem()) {
            ReadElements(xml, match ? &match->kids : nullptr, out, depth + 1);
            xml.OutOfElem();
        }
        out += L'}';
    }
}

std::wstring ModelElements(const std::vector<Node>& top) {
    std::wstring out;
    DumpElements(top, out);
    return out;
}

std::wstring ReadAllElements(CMarkup& xml, const std::vector<Node>& top) {
    std::wstring out;
    xml.ResetPos();
    ReadElements(xml, &top, out, 0);
    xml.ResetPos();
    return out;
}

// Every element the index reaches must start where the text has its start tag.
bool IndexPointsAtTags(CMarkup& xml, int depth = 0) {
    while (xml.FindElem()) {
        const CString sub = xml.GetSubDoc();
        if (sub.Find((L"<" + xml.GetTagName()).GetString()) != 0) return false;
        if (depth < 50 && xml.IntoElem()) {
            if (!IndexPointsAtTags(xml, depth + 1)) return false;
            xml.OutOfElem();
        }
    }
    return true;
}

// ---- edits of sound documents, each checked against the model ------------------------------

// The elements among `kids`, as indexes into it.
std::vector<size_t> ElementIndexes(const std::vector<Node>& kids) {
    std::vector<size_t> out;
    for (size_t i = 0; i < kids.size(); ++i)
        if (kids[i].type == CMarkup::TypeElement) out.push_back(i);
    return out;
}

void Check(bool ok, const std::string& what) {
    if (!ok) throw std::runtime_error(what);
}

// Edits at random elements of a sound document; the model follows each edit, and each edit's
// own result is checked at once. Blank text that the library places around new nodes is its
// choice: text nodes are not compared after edits, and an element whose content an edit changed
// around its text keeps that text unchecked.
void CheckedEdits(CMarkup& xml, std::vector<Node>& top, DocGenerator& gen, std::string& log) {
    for (int step = 1 + gen.Pick(6); step > 0; --step) {
        // Walk to a random element: the root, then random children.
        std::vector<Node>* siblings = &top;
        size_t at = ElementIndexes(top).front();
        Node* parent = nullptr;
        xml.ResetPos();
        Check(xml.FindElem(), "no root");
        for (int d = gen.Pick(4); d > 0; --d) {
            const std::vector<size_t> kids = ElementIndexes((*siblings)[at].kids);
            if (kids.empty()) break;
            const int k = gen.Pick(static_cast<int>(kids.size()));
            Check(xml.IntoElem(), "IntoElem");
            for (int i = 0; i <= k; ++i) Check(xml.FindElem(), "FindElem to child " + std::to_string(k));
            parent = &(*siblings)[at];
            siblings = &parent->kids;
            at = kids[k];
        }
        Node& main = (*siblings)[at];
        Check(xml.GetTagName().str() == main.name, "walk reached <" + Utf8(xml.GetTagName().str()) +
                                                       "> where the model has <" + Utf8(main.name) + ">");
        log += "at <" + Utf8(main.name) + ">: ";
        const bool isRoot = parent == nullptr;
        switch (gen.Pick(7)) {
            case 0: {  // a new last child
                static const int kFlags[] = {0, CMarkup::NodeCData, CMarkup::NodeNoLines,
                                             CMarkup::NodeSpaceBeforeSlash};
                const std::wstring n = gen.Name(), t = gen.Text();
                const int f = kFlags[gen.Pick(4)];
                log += "AddChildElem(" + Utf8(n) + "," + Utf8(t) + "," + std::to_string(f) + ")\n";
                const bool wasLeaf = !main.HasElementKids();
                Check(xml.AddChildElem(n.c_str(), t.c_str(), f), "AddChildElem failed");
                Check(xml.GetChildTagName().str() == n,
                      "AddChildElem: child position is not the new element");
                Check(xml.GetChildData().str() == t,
                      "AddChildElem: data reads back as " + Utf8(xml.GetChildData().str()));
                Node child;
                child.name = n;
                AddText(child.kids, t);
                if (f == CMarkup::NodeCData && !t.empty()) {
                    child.kids.back().type = CMarkup::TypeCDataSection;
                }
                main.kids.push_back(child);
                if (wasLeaf) main.dataKnown = true;  // data of an element with children is empty
                break;
            }
            case 1: {  // a new element before this one
                if (isRoot) break;
                const std::wstring n = gen.Name(), t = gen.Text();
                log += "InsertElem(" + Utf8(n) + "," + Utf8(t) + ")\n";
                Check(xml.InsertElem(n.c_str(), t.c_str(), 0), "InsertElem failed");
                Check(xml.GetTagName().str() == n && xml.GetData().str() == t,
                      "InsertElem: the new element reads back as <" + Utf8(xml.GetTagName().str()) + ">");
                Node element;
                element.name = n;
                AddText(element.kids, t);
                siblings->insert(siblings->begin() + static_cast<std::ptrdiff_t>(at), element);
                break;
            }
            case 2: {  // an attribute, new or replaced
                const std::wstring n = gen.Name(), v = gen.Text();
                log += "SetAttrib(" + Utf8(n) + "," + Utf8(v) + ")\n";
                Check(xml.SetAttrib(n.c_str(), v.c_str()), "SetAttrib failed");
                Check(xml.GetAttrib(n.c_str()).str() == v,
                      "SetAttrib: reads back as " + Utf8(xml.GetAttrib(n.c_str()).str()));
                bool replaced = false;
                for (auto& a : main.attribs)
                    if (a.first == n) {
                        a.second = v;
                        replaced = true;
                    }
                if (!replaced) main.attribs.emplace_back(n, v);
                break;
            }
            case 3: {  // the data of a leaf; refused for an element with children
                const std::wstring t = gen.Text();
                const int f = gen.Pick(2) ? CMarkup::NodeCData : 0;
                log += "SetData(" + Utf8(t) + "," + std::to_string(f) + ")\n";
                const bool done = xml.SetData(t.c_str(), f);
                if (main.HasElementKids()) {
                    Check(!done, "SetData on an element with children succeeded");
                    break;
                }
                Check(done, "SetData failed");
                Check(xml.GetData().str() == t, "SetData: reads back as " + Utf8(xml.GetData().str()));
                main.kids.clear();
                AddText(main.kids, t);
                main.dataKnown = true;
                break;
            }
            case 4: {  // removal; the position moves to the previous element
                if (isRoot) break;
                log += "RemoveElem\n";
                const std::vector<size_t> before = ElementIndexes(*siblings);
                size_t previous = 0;
                bool hasPrevious = false;
                for (size_t i : before)
                    if (i < at) {
                        previous = i;
                        hasPrevious = true;
                    }
                const std::wstring previousName = hasPrevious ? (*siblings)[previous].name : std::wstring();
                Check(xml.RemoveElem(), "RemoveElem failed");
                if (hasPrevious)
                    Check(xml.GetTagName().str() == previousName,
                          "RemoveElem: position is not the previous element");
                siblings->erase(siblings->begin() + static_cast<std::ptrdiff_t>(at));
                // Blanks around the removed element are the library's to keep or drop.
                if (!parent->HasElementKids()) parent->dataKnown = false;
                break;
            }
            case 5: {  // new content made of one element
                Node content;
                const std::wstring e = gen.Element(2, content);
                log += "SetElemContent(" + Utf8(e) + ")\n";
                Check(xml.SetElemContent(e.c_str()), "SetElemContent failed");
                Check(xml.GetElemContent().str() == e,
                      "SetElemContent: content reads back as " + Utf8(xml.GetElemContent().str()));
                main.kids.clear();
                main.kids.push_back(content);
                main.dataKnown = true;
                break;
            }
            default: {  // an element given as markup, after this one
                if (isRoot) break;
                Node element;
                const std::wstring e = gen.Element(2, element);
                log += "AddSubDoc(" + Utf8(e) + ")\n";
                Check(xml.AddSubDoc(e.c_str()), "AddSubDoc failed");
                Check(xml.GetTagName().str() == element.name, "AddSubDoc: position is not the new element");
                siblings->insert(siblings->begin() + static_cast<std::ptrdiff_t>(at) + 1, element);
            }
        }
        CMarkup probe(xml);
        probe.ResetPos();
        Check(IndexPointsAtTags(probe), "index off after the edit");
        Check(ReadAllElements(xml, top) == ModelElements(top), "tree after the edit:\n" +
                                                                   Utf8(ReadAllElements(xml, top)) +
                                                                   "\nmodel:\n" + Utf8(ModelElements(top)));
    }
}

// Random edits at random places of a damaged document; every call must come back, whatever it
// answers.
void RandomEdits(CMarkup& xml, DocGenerator& gen, std::string& log) {
    for (int step = gen.Pick(6); step > 0; --step) {
        xml.ResetPos();
        xml.FindElem();
        for (int d = gen.Pick(3); d > 0 && xml.IntoElem(); --d)
            for (int k = gen.Pick(3); k >= 0; --k)
                if (!xml.FindElem()) break;
        log +=
            "at <" + Utf8(xml.GetTagName().str()) + "> child <" + Utf8(xml.GetChildTagName().str()) + ">: ";
        const int op = gen.Pick(10);
        try {
            switch (op) {
                case 0: {
                    const std::wstring n = gen.Name(), t = gen.Text();
                    const int f = gen.Pick(16);
                    log += "AddChildElem(" + Utf8(n) + "," + Utf8(t) + "," + std::to_string(f) + ")";
                    xml.AddChildElem(n.c_str(), t.c_str(), f);
                    break;
                }
                case 1: {
                    const std::wstring n = gen.Name(), t = gen.Text();
                    const int f = gen.Pick(8);
                    log += "InsertElem(" + Utf8(n) + "," + Utf8(t) + "," + std::to_string(f) + ")";
                    xml.InsertElem(n.c_str(), t.c_str(), f);
                    break;
                }
                case 2: {
                    const std::wstring n = gen.Name(), t = gen.Text();
                    log += "SetAttrib(" + Utf8(n) + "," + Utf8(t) + ")";
                    xml.SetAttrib(n.c_str(), t.c_str());
                    break;
                }
                case 3: {
                    const std::wstring t = gen.Text();
                    const int f = gen.Pick(2);
                    log += "SetData(" + Utf8(t) + "," + std::to_string(f) + ")";
                    xml.SetData(t.c_str(), f);
                    break;
                }
                case 4:
                    log += "RemoveElem";
                    xml.RemoveElem();
                    break;
                case 5: {
                    Node unused;
                    const std::wstring e = gen.Element(2, unused);
                    log += "SetElemContent(" + Utf8(e) + ")";
                    xml.SetElemContent(e.c_str());
                    break;
                }
                case 6: {
                    const int type = 1 << gen.Pick(8);
                    const std::wstring t = gen.Text();
                    log += "AddNode(" + std::to_string(type) + "," + Utf8(t) + ")";
                    xml.AddNode(type, t.c_str());
                    break;
                }
                case 7: {
                    Node unused;
                    const std::wstring e = gen.Element(2, unused);
                    log += "AddSubDoc(" + Utf8(e) + ")";
                    xml.AddSubDoc(e.c_str());
                    break;
                }
                case 8:
                    log += "FindNode+RemoveNode";
                    if (xml.FindNode()) xml.RemoveNode();
                    break;
                default: {
                    const std::wstring n = gen.Name(), t = gen.Text();
                    log += "AddChildAttrib(" + Utf8(n) + "," + Utf8(t) + ")";
                    xml.AddChildAttrib(n.c_str(), t.c_str());
                }
            }
            log += "\n";
        } catch (const std::exception& e) {
            throw std::runtime_error(std::string(e.what()) + " op " + std::to_string(op) + " at " +
                                     Utf8(xml.GetDoc().str()));
        }
        CMarkup probe(xml);
        probe.ResetPos();
        if (!IndexPointsAtTags(probe))
            throw std::runtime_error("index off after op " + std::to_string(op) + ": " +
                                     Utf8(xml.GetDoc().str()));
    }
}

TEST(MarkupFuzz, HundredThousandDocumentsReadBackAsWrittenAndSurviveDamage) {
    // Another seed can be tried with XML_FUZZ_SEED; the default keeps every run the same.
    const char* seedText = std::getenv("XML_FUZZ_SEED");
    const unsigned seed = seedText ? static_cast<unsigned>(std::strtoul(seedText, nullptr, 10)) : 0x5EEDu;
    DocGenerator gen(seed);
    int soundSeen = 0, damagedSeen = 0, editsChecked = 0;
    for (int iteration = 0; iteration < 100000; ++iteration) {
        std::vector<Node> top;
        std::wstring doc = gen.Document(top);
        const bool damage = gen.Pick(4) != 0;
        if (damage) gen.Damage(doc);
        CMarkup xml;
        const bool wellFormed = xml.SetDoc(doc.c_str());
        ASSERT_EQ(xml.GetDoc().str(), doc) << "iteration " << iteration;
        if (!damage) {
            ASSERT_TRUE(wellFormed) << "iteration " << iteration << ": generated documents are sound\n"
                                    << Utf8(doc) << "\n"
                                    << Utf8(xml.GetError().str());
            // Every node, in order, as the generator wrote it.
            std::wstring expected;
            DumpNodes(top, expected);
            ASSERT_EQ(Utf8(ReadAllNodes(xml)), Utf8(expected))
                << "seed " << seed << " iteration " << iteration << "\n"
                << Utf8(doc);
            ++soundSeen;
            const std::string before = Utf8(doc);
            std::string log;
            try {
                CheckedEdits(xml, top, gen, log);
            } catch (const std::exception& e) {
                FAIL() << "seed " << seed << " iteration " << iteration << ": " << e.what() << "\n"
                       << before << "\n----\n"
                       << log << "----\n"
                       << Utf8(xml.GetDoc().str());
            }
            ++editsChecked;
            // The edited text stays sound, and a fresh parse of it gives the model's tree.
            CMarkup fresh(xml.GetDoc());
            ASSERT_TRUE(fresh.IsWellFormed()) << "seed " << seed << " iteration " << iteration << "\n"
                                              << log << Utf8(xml.GetDoc().str());
            ASSERT_EQ(Utf8(ReadAllElements(fresh, top)), Utf8(ModelElements(top)))
                << "seed " << seed << " iteration " << iteration << "\n"
                << log << Utf8(xml.GetDoc().str());
            continue;
        }
        ++damagedSeen;
        xml.GetError();
        DumpTree(xml);
        int nodes = 0;
        while (xml.FindNode() && nodes <= static_cast<int>(doc.size())) ++nodes;
        ASSERT_LE(nodes, static_cast<int>(doc.size())) << "iteration " << iteration;
        const CMarkup beforeEdits(xml);
        std::string log;
        try {
            RandomEdits(xml, gen, log);
        } catch (const std::exception& e) {
            FAIL() << "seed " << seed << " iteration " << iteration << ": " << e.what() << "\n"
                   << Utf8(beforeEdits.GetDoc().str());
        }
        {
            // Whatever the damage, the index after the edits agrees with a fresh parse of the text.
            CMarkup fresh(xml.GetDoc());
            ASSERT_EQ(DumpTree(xml), DumpTree(fresh)) << "seed " << seed << " iteration " << iteration << "\n"
                                                      << Utf8(doc) << "\n----\n"
                                                      << log << "----\n"
                                                      << Utf8(xml.GetDoc().str());
        }
    }
    EXPECT_GT(soundSeen, 20000);
    EXPECT_GT(damagedSeen, 70000);
    EXPECT_EQ(editsChecked, soundSeen);
}

}  // namespace
