// The save library's web storage against a route that answers as the save
// server's script does, through the real web request layer.
#include <gtest/gtest.h>
#include <algorithm>
#include <cstdlib>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>
#include "Classes/WWWConnection.h"
#include "Libraries/Vaultkeep/Engine/Vx2EngineRecords.h"
#include "Libraries/Vaultkeep/Scripting/Vx2ScriptWeb.h"
#include "Libraries/Vaultkeep/Tests/Vx2TestSupport.h"
#include "Platform/Host/Tests/Server/TestHttpServer.h"
#include "Runtime/Core/MD5.h"
#include "Runtime/Mono/ScriptingObjectConversion.h"
#include "Runtime/Objects/Transform.h"
#include "Runtime/Mono/Backend/ScriptingBackendApi.h"
#include "Tools/TestMain/LogCapture.h"

namespace TE = TevloEngine;

namespace
{
using Fields = std::map<std::string, std::string>;

// Decodes one form name or value byte by byte: "a%2Bb+c" becomes "a+b c". A percent sign with
// fewer than two characters after it is copied as it stands.
std::string UrlDecoded(const std::string& text)
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i)
    {
        if (text[i] == '+')
            out += ' ';
        else if (text[i] == '%' && i + 2 < text.size())
        {
            // The two characters must be hex digits, as std::stoi throws if it can convert
            // nothing. Each escape gives one byte, so a UTF-8 letter such as "%C3%A9" is put
            // together over two rounds.
            out += char(std::stoi(text.substr(i + 1, 2), nullptr, 16));
            // Skips the two digits; the loop's own increment passes the percent sign.
            i += 2;
        }
        else
            out += text[i];
    }
    return out;
}

// The fields of a form body, multipart or URL-encoded.
Fields ParseForm(const TestHttpServer::Request& request)
{
    Fields fields;
    const std::string type = request.Header("Content-Type");
    // A quoted boundary is what marks the body as multipart. A content type without one takes the
    // URL-encoded path.
    const size_t at = type.find("boundary=\"");
    if (at == std::string::npos)
    {
        // For "a=1&b=2" the pairs start at 0 and 4; the last one ends at 7, which sets start to 8,
        // past the size of 7, and ends the loop. An empty body gives no fields.
        for (size_t start = 0; start < request.body.size();)
        {
            size_t end = request.body.find('&', start);
            if (end == std::string::npos)
                end = request.body.size();
            const std::string pair = request.body.substr(start, end - start);
            const size_t equals = pair.find('=');
            // A pair without an equals sign is a name with an empty value. When a name repeats,
            // the last value wins.
            fields[UrlDecoded(pair.substr(0, equals))] = equals == std::string::npos ? "" : UrlDecoded(pair.substr(equals + 1));
            start = end + 1;
        }
        return fields;
    }
    // Skips the ten characters of boundary=" and drops the closing quote, so the boundary must be
    // the last parameter of the header. The line break in front of a delimiter counts as part of
    // it, which keeps it out of the data of the part before; the first delimiter needs one too in
    // order to be found.
    const std::string boundary = "\r\n--" + type.substr(at + 10, type.size() - at - 11);
    const std::string& body = request.body;
    for (size_t part = body.find(boundary); part != std::string::npos;)
    {
        // A part is what lies between two delimiters. The closing delimiter has none after it, so
        // the loop leaves there without making a field of it.
        const size_t next = body.find(boundary, part + boundary.size());
        if (next == std::string::npos)
            break;
        const std::string chunk = body.substr(part + boundary.size(), next - part - boundary.size());
        // The first match counts, so the name must stand ahead of filename=" in the part's
        // headers, because that text holds name=" as well.
        const size_t name = chunk.find("name=\"");
        const size_t end = chunk.find('"', name + 6);
        const size_t data = chunk.find("\r\n\r\n");
        // The first blank line ends the headers, and the data begins four characters later. Blank
        // lines and zero bytes inside the data, as in a PNG, are kept. The search for the closing
        // quote means nothing when there is no name, so its result is used only after this check.
        if (name != std::string::npos && data != std::string::npos)
            fields[chunk.substr(name + 6, end - name - 6)] = chunk.substr(data + 4);
        part = next;
    }
    return fields;
}

// The save server's script: data by file name and tag, the codes "02" and
// "05" for a wrong login and for data it does not hold.
class SaveServer
{
public:
    // The route keeps a pointer to this object, so the object has to stay where it is for as long
    // as requests can reach the route.
    explicit SaveServer(TestHttpServer& server)
    {
        server.AddRoute("/vx2", [this](const TestHttpServer::Request& r) { return Answer(r); });
    }
    // Hands out a copy made under the lock, so a test can go through the forms while Answer adds
    // more.
    std::vector<Fields> Forms()
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        return m_Forms;
    }
    // The hex MD5 of the default password, which is the form the client sends unless its hashType
    // is None.
    std::string password = [] {
        const std::string text = Vx2GlobalSettings::defaultWebPassword;
        return MD5ToHex(ComputeMD5(text.data(), text.size()));
    }();

private:
    // Answers every case with status 200; success or failure is told by the body alone.
    TestHttpServer::Reply Answer(const TestHttpServer::Request& request)
    {
        const Fields f = ParseForm(request);
        std::lock_guard<std::mutex> lock(m_Mutex);
        // Recorded ahead of the login check, so that a test can also look at the form of a refused
        // request.
        m_Forms.push_back(f);
        // A field that was not sent reads as an empty string, so a form without a login fails the
        // comparison below instead of throwing.
        auto field = [&](const char* name) {
            auto i = f.find(name);
            return i != f.end() ? i->second : std::string();
        };
        if (field("username") != Vx2GlobalSettings::defaultWebUsername || field("password") != password)
            return {200, "02", {}};
        // For file "a" and tag "t" the key is "a|t". With type "file" the tag is left out and the
        // key is "a|", the entry for the file as a whole.
        const std::string key = field("filename") + "|" + (field("type") == "file" ? "" : field("tag"));
        const std::string mode = field("mode");
        if (mode == "upload")
        {
            if (f.count("data") == 0)
                return {200, "03", {}};
            // Each upload is stored twice: under its tag, and under the bare file name, where it
            // replaces the previous upload. After tags "x" and "y" of file "a", a download of "a|"
            // gives what was sent for "y".
            m_Stored[field("filename") + "|" + field("tag")] = field("data");
            m_Stored[field("filename") + "|"] = field("data");
            return {200, "", {}};
        }
        if (mode == "download")
        {
            auto i = m_Stored.find(key);
            return {200, i != m_Stored.end() ? i->second : "05", {}};
        }
        // Removes a single key. Deleting "a|t" leaves the copy under "a|" in place, and a second
        // delete of the same key answers "05".
        if (mode == "delete")
            return {200, m_Stored.erase(key) > 0 ? "" : "05", {}};
        // The blank line and the trailing line break are deliberate input for the client, which is
        // expected to make two names of this and no empty ones.
        if (mode == "getfilenames")
            return {200, "first.vx2\n\nsecond.vx2\n", {}};
        return {200, "03", {}};
    }

    // Guards both containers below; Answer holds it from recording the form until the reply is
    // built.
    std::mutex m_Mutex;
    // In order of arrival, refused logins included. Requests to the other routes leave no entry
    // here.
    std::vector<Fields> m_Forms;
    // Keyed by file name, a bar and the tag, with nothing after the bar for the untagged entry.
    std::map<std::string, std::string> m_Stored;
};

// GoogleTest builds a new fixture for each test, so stored data, recorded forms and the request
// count start out empty. Tests that index requests or forms from zero rely on this.
class Vx2WebStorage : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure here keeps the test body from running, so no test waits on a server that
        // is not listening.
        ASSERT_TRUE(server.IsListening());
        ASSERT_NE(RegisterVaultkeepAssembly(), nullptr);
        InstallWebRequests();
        // Fixed answers that pass by the save script, so the client's reading of a body can be
        // tested without a login or stored data.
        server.AddRoute("/06", [](const TestHttpServer::Request&) { return TestHttpServer::Reply{200, "06", {}}; });
        server.AddRoute("/5", [](const TestHttpServer::Request&) { return TestHttpServer::Reply{200, "5", {}}; });
        server.AddRoute("/empty", [](const TestHttpServer::Request&) { return TestHttpServer::Reply{200, "", {}}; });
    }

    // Runs a transfer coroutine as the coroutine runner would: the first
    // step, the frames until the yielded request is done, the second step.
    static void Run(TE::IEnumeratorObject* enumerator)
    {
        // A failed ASSERT in this function returns from Run alone; the calling test goes on, which
        // is why the tests check isDone or isError themselves.
        auto* routine = reinterpret_cast<Vx2ScriptWebRoutine*>(enumerator);
        ASSERT_TRUE(routine->MoveNext());
        auto* www = reinterpret_cast<TE::WWW*>(routine->get_Current());
        ASSERT_NE(www, nullptr);
        // The request moves on by being pumped from this loop, and there is no time limit: the
        // route must finish its answer, or the test hangs.
        while (!www->get_isDone())
            PumpWebRequests(), std::this_thread::yield();
        // The second step takes in the finished answer and ends the coroutine. The extra call
        // after it must neither restart the transfer nor yield again.
        EXPECT_FALSE(routine->MoveNext());
        EXPECT_FALSE(routine->MoveNext()) << "one-shot";
    }
    ScriptString* Id(const std::string& path) { return ScriptStringNew(server.Url(path).c_str()); }
    // Null gets a text of its own, so a comparison with "" fails for a null string instead of
    // passing.
    static std::string Utf8(ScriptString* s) { return s != nullptr ? std::string(ScriptStringToUtf8(s).c_str()) : "<null>"; }

    TestHttpServer server;
    // Must come after server, since members are built in order of declaration and this one adds
    // its route to server while it is built.
    SaveServer save{server};
};

// Builds a script list of strings by filling its fields directly instead of adding items one by
// one.
ScriptListOf<ScriptString*>* Names(const std::vector<const char*>& names)
{
    auto* list = static_cast<ScriptListOf<ScriptString*>*>(ScriptCollectionNew(ScriptGetGenericListClass(ScriptGetCorlib().stringClass)));
    list->_items = ScriptArrayNew(ScriptGetCorlib().stringClass, intptr_t(names.size()));
    for (size_t i = 0; i < names.size(); ++i)
        list->Items()->Data()[i] = ScriptStringNew(names[i]);
    // The count is kept apart from the backing array. Without this line the list would still count
    // as empty, whatever its array holds.
    list->_size = int32_t(names.size());
    return list;
}
} // namespace

TEST_F(Vx2WebStorage, ATypedUploadThenDownloadRoundTripsAList)
{
    Vx2ScriptWeb* up = Vx2ScriptWeb::New(Id("/vx2?tag=names"));
    // The second name has a two-byte letter, so its byte and character counts differ, and the
    // third is empty, so lost or shifted lengths would show up in the comparison below.
    Run(up->Upload(Names({"ada", "\xc3\xa9mile", ""})));
    EXPECT_TRUE(up->isDone);
    EXPECT_FALSE(up->isError) << Utf8(up->error);
    EXPECT_EQ(Utf8(up->errorCode), "");

    // A second object does the download, so the list can only have come from the server and not
    // from state left by the upload.
    Vx2ScriptWeb* down = Vx2ScriptWeb::New(Id("/vx2?tag=names"));
    Run(down->Download());
    EXPECT_FALSE(down->isError) << Utf8(down->error);
    ScriptListOf<ScriptString*>* names = down->LoadList<ScriptString*>(ScriptStringNew("names"));
    // Fatal, because the next lines index three items.
    ASSERT_EQ(names->_size, 3);
    EXPECT_EQ(Utf8(names->Items()->Data()[0]) + "," + Utf8(names->Items()->Data()[1]) + "," + Utf8(names->Items()->Data()[2]),
        "ada,\xc3\xa9mile,");

    // The typed upload went to the address without its parameters, the
    // download with them.
    const std::vector<TestHttpServer::Request> requests = server.GetRequests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].target, "/vx2");
    EXPECT_EQ(requests[1].target, "/vx2?tag=names");
    const std::vector<Fields> forms = save.Forms();
    // The address names no file, so the library's default file name is sent.
    EXPECT_EQ(forms[0].at("filename"), Vx2GlobalSettings::defaultWebFilename);
    EXPECT_EQ(forms[0].at("tag"), "names");
    EXPECT_EQ(forms[0].at("mode"), "upload");
    EXPECT_EQ(forms[0].at("password"), save.password);
    // An MD5 digest has 16 bytes, which makes 32 hex digits.
    EXPECT_EQ(forms[0].at("password").size(), 32u);
    EXPECT_EQ(forms[1].at("mode"), "download");
    // The type follows from the tag in the address; the untagged download in the next test sends
    // "file" instead.
    EXPECT_EQ(forms[1].at("type"), "tag");
    EXPECT_NE(requests[0].body.find("name=\"data\"; filename=\"data.dat\""), std::string::npos);
}

TEST_F(Vx2WebStorage, AnswersAreCodesOrData)
{
    const struct
    {
        std::string path;
        bool isError;
        const char* code;
        const char* error;
    } cases[] = {
        // Nothing stored under this untagged file: the server's "05".
        {"/vx2", true, "05", "The data you are trying to load does not exist."},
        {"/06", false, "", ""},
        {"/5", false, "", ""},
        // An engine-level failure is "00", even for a download.
        {"/status/404", true, "00", "Tevlo has reported an upload error: 404: Not Found"},
    };
    for (const auto& c : cases)
    {
        Vx2ScriptWeb* web = Vx2ScriptWeb::New(Id(c.path));
        Run(web->Download());
        EXPECT_TRUE(web->isDone) << c.path;
        EXPECT_EQ(web->isError, c.isError) << c.path;
        EXPECT_EQ(Utf8(web->errorCode), c.code) << c.path;
        EXPECT_EQ(Utf8(web->error), c.error) << c.path;
    }
    // Of the four cases only "/vx2" reaches the save script, so the last form recorded is from the
    // first case.
    EXPECT_EQ(save.Forms().back().at("type"), "file");

    // The server refuses a password sent as plain text.
    Vx2ScriptWeb* plain = Vx2ScriptWeb::New(Id("/vx2"));
    plain->hashType = Vx2ScriptWeb::None;
    Run(plain->DownloadFilenames());
    // The form was recorded although the login was refused, which shows that the password really
    // went out unhashed.
    EXPECT_EQ(save.Forms().back().at("password"), Vx2GlobalSettings::defaultWebPassword);
    EXPECT_EQ(Utf8(plain->errorCode), "02");
    EXPECT_EQ(Utf8(plain->error), "Username and password specified in Tevlo does not match that specified in Vx2.php file.");
}

TEST_F(Vx2WebStorage, FileNamesRawBytesAndMisuse)
{
    Vx2ScriptWeb* files = Vx2ScriptWeb::New(Id("/vx2"));
    Run(files->DownloadFilenames());
    EXPECT_EQ(save.Forms().back().at("mode"), "getfilenames");
    ScriptArrayOf<ScriptString*>* names = files->GetFilenames();
    ASSERT_EQ(ScriptArrayLength(names), 2u);
    EXPECT_EQ(Utf8(names->Data()[0]) + "|" + Utf8(names->Data()[1]), "first.vx2|second.vx2");

    // A raw upload goes to the address with its parameters.
    Vx2ScriptWeb* raw = Vx2ScriptWeb::New(Id("/vx2?tag=blob"));
    Run(raw->UploadRawText(ScriptStringNew("raw bytes")));
    EXPECT_EQ(server.GetRequests().back().target, "/vx2?tag=blob");
    EXPECT_EQ(save.Forms().back().at("data"), "raw bytes");
    Vx2ScriptWeb* back = Vx2ScriptWeb::New(Id("/vx2?tag=blob"));
    Run(back->Download());
    // A null tag asks for the downloaded bytes as they are. The array has a length and no
    // terminator, so the string below is built from both pointer and length.
    auto* bytes = back->LoadRaw(nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes->Data()), ScriptArrayLength(bytes)), "raw bytes");

    // No bytes: the no-data line, and an empty array.
    Vx2ScriptWeb* empty = Vx2ScriptWeb::New(Id("/empty"));
    Run(empty->Download());
    {
        // Each capture lives in a block of its own, so that a message from one step cannot satisfy
        // or spoil the check of another.
        LogCapture log;
        EXPECT_EQ(ScriptArrayLength(empty->LoadRaw(nullptr)), 0u);
        EXPECT_TRUE(log.Contains("Vaultkeep 2 Error: No data to load from.")) << log.AllText();
    }

    // A second transfer while the first runs: logged, and it replaces it.
    Vx2ScriptWeb* busy = Vx2ScriptWeb::New(Id("/drip"));
    auto* first = reinterpret_cast<Vx2ScriptWebRoutine*>(busy->Download());
    // One step starts the request. It is not pumped from here on, so the object stays busy for the
    // checks that follow.
    ASSERT_TRUE(first->MoveNext());
    // Kept because the second transfer overwrites busy->www, and this request still has to be
    // disposed of at the end.
    TE::WWW* running = busy->www;
    {
        // Reading the raw bytes is no new transfer: only the no-data line.
        LogCapture log;
        EXPECT_EQ(ScriptArrayLength(busy->LoadRaw(nullptr)), 0u);
        EXPECT_FALSE(log.Contains("This Vx2Web object is already being used.")) << log.AllText();
        EXPECT_TRUE(log.Contains("Vaultkeep 2 Error: No data to load from."));
    }
    {
        LogCapture log;
        auto* second = reinterpret_cast<Vx2ScriptWebRoutine*>(busy->Delete());
        // The message is logged, yet the step still succeeds and puts a new request in place of
        // the old one.
        ASSERT_TRUE(second->MoveNext());
        EXPECT_TRUE(log.Contains("This Vx2Web object is already being used.")) << log.AllText();
        EXPECT_NE(busy->www, running);
        second->Dispose();
    }
    // Neither coroutine is run to its end, so both requests, the replaced one and the current one,
    // are disposed of by hand.
    running->Dispose();
    busy->www->Dispose();

    // Before any transfer every read is a null-reference error.
    Vx2ScriptWeb* idle = Vx2ScriptWeb::New(Id("/vx2"));
    EXPECT_THROW(idle->get_data(), ScriptException);
    EXPECT_EQ(Utf8(Vx2ScriptWeb::StringToMD5(ScriptStringNew(""))), "d41d8cd98f00b204e9800998ecf8427e");
}

TEST_F(Vx2WebStorage, AnImageAndAFileComeBack)
{
    // The texture's PNG goes up as the data field and comes back as a texture
    // of its size.
    auto* texture = static_cast<TE::Texture2D*>(ScriptObjectNew(ScriptClassSlot<TE::Texture2D>::klass));
    // Width and height differ, so a swap of the two would be noticed on the way back.
    texture->Construct(3, 2);
    Vx2ScriptWeb* up = Vx2ScriptWeb::New(Id("/vx2?tag=picture"));
    Run(up->UploadImage(texture));
    EXPECT_FALSE(up->isError) << Utf8(up->error);
    const std::string png = save.Forms().back().at("data");
    // Searching backwards from position 0 can match at the very start alone, so this tests that
    // the data begins with the eight-byte PNG signature.
    EXPECT_EQ(png.rfind("\x89PNG\r\n\x1a\n", 0), 0u);
    EXPECT_NE(server.GetRequests().back().body.find("name=\"data\"; filename=\"data.png\""), std::string::npos);
    Vx2ScriptWeb* down = Vx2ScriptWeb::New(Id("/vx2?tag=picture"));
    Run(down->Download());
    TE::Texture2D* image = down->LoadImage();
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->get_width(), 3);
    EXPECT_EQ(image->get_height(), 2);

    // The downloaded bytes stored in a local file, whole.
    char pattern[] = "/tmp/vx2-web-XXXXXX";
    // mkdtemp writes the final name into its argument, so pattern has to be a writable array and
    // not a pointer to a literal.
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    // The path is global to the library, so it is saved here and put back at the end; otherwise
    // later tests would store under a deleted folder.
    const std::string previous = Vx2GlobalSettings::persistentDataPath;
    Vx2GlobalSettings::persistentDataPath = pattern;
    // A bare file name is looked up under the persistent data path, so both this save and the load
    // below use the temporary folder.
    down->SaveToFile(ScriptStringNew("picture.png"));
    ScriptArrayOf<uint8_t>* stored = Vx2::LoadRaw(ScriptStringNew("picture.png"));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(stored->Data()), ScriptArrayLength(stored)), png);
    Vx2FileSystem::DeleteRecursively(pattern);
    Vx2GlobalSettings::persistentDataPath = previous;
}

TEST_F(Vx2WebStorage, PlainValuesAndArraysRoundTripToo)
{
    // A plain value travels boxed until the coroutine writes it.
    Run(Vx2ScriptWeb::New(Id("/vx2?tag=level"))->Upload(int32_t(7)));
    auto* floats = static_cast<ScriptArrayOf<float>*>(ScriptArrayNew(ScriptGetCorlib().singleClass, 3));
    // All three values can be held exactly as floats, so the exact comparisons at the end are
    // sound.
    floats->Data()[0] = 0.5f;
    floats->Data()[1] = -2.0f;
    floats->Data()[2] = 1e9f;
    Run(Vx2ScriptWeb::New(Id("/vx2?tag=weights"))->Upload(floats));

    Vx2ScriptWeb* level = Vx2ScriptWeb::New(Id("/vx2?tag=level"));
    Run(level->Download());
    EXPECT_EQ(level->Load<int32_t>(ScriptStringNew("level")), 7);
    // Another kind stored under the tag is refused as the local loads do.
    EXPECT_THROW(level->LoadArray<float>(ScriptStringNew("level")), ScriptException);

    Vx2ScriptWeb* weights = Vx2ScriptWeb::New(Id("/vx2?tag=weights"));
    Run(weights->Download());
    ScriptArrayOf<float>* back = weights->LoadArray<float>(ScriptStringNew("weights"));
    ASSERT_EQ(ScriptArrayLength(back), 3u);
    EXPECT_EQ(back->Data()[0], 0.5f);
    EXPECT_EQ(back->Data()[1], -2.0f);
    EXPECT_EQ(back->Data()[2], 1e9f);
}

// The generic uploads and typed reads as a script reaches them: found by
// name and parameter type, closed over the type arguments and invoked. An
// upload's enumerator sends nothing until it is run; a read takes its tag.
TEST_F(Vx2WebStorage, TheGenericUploadsAndReadsAreReachedByName)
{
    const ScriptClass* klass = ScriptClassFromName(RegisterVaultkeepAssembly(), "", "Vx2Web");
    ASSERT_NE(klass, nullptr);
    // Several overloads share the name Upload, so the parameter's type name decides; !!0 and !!1
    // stand for the method's own first and second type parameters. Null when nothing matches,
    // which invoke reports.
    auto find = [&](const char* name, const char* parameter, std::vector<ScriptClass*> arguments) -> const ScriptMethod* {
        for (const ScriptMethod* d : klass->methods)
            if (d->genericDefinition && d->name == name && d->genericParameterCount == int(arguments.size()) &&
                d->parameters.size() == 1 && ScriptTypeGetName(d->parameters[0]) == parameter)
                return ScriptMethodMakeGeneric(d, arguments.data(), int(arguments.size()));
        return nullptr;
    };
    // The argument slot holds the object pointer for a reference type, but the address of the
    // value for a value type, as with &level below. A script exception fails the test with its
    // class name.
    auto invoke = [](const ScriptMethod* m, Vx2ScriptWeb* web, void* argument) {
        EXPECT_NE(m, nullptr);
        void* args[] = {argument};
        ScriptObject* exception = nullptr;
        ScriptObject* result = ScriptRuntimeInvoke(m, web, args, &exception);
        EXPECT_EQ(exception, nullptr) << (exception != nullptr ? exception->klass->name.c_str() : "");
        return result;
    };
    const ScriptCorlibClasses& c = ScriptGetCorlib();

    auto* pile = static_cast<ScriptStackOf<ScriptString*>*>(ScriptCollectionNew(ScriptGetGenericStackClass(c.stringClass)));
    for (const char* t : {"a", "b", "c"})
    {
        ScriptString* s = ScriptStringNew(t);
        // Takes the address of the element, here of the string pointer. The pushes leave "c" on
        // top.
        ScriptStackPush(pile, &s);
    }
    Vx2ScriptWeb* up = Vx2ScriptWeb::New(Id("/vx2?tag=pile"));
    ScriptObject* routine = invoke(find("Upload", "System.Collections.Generic.Stack`1[!!0]", {c.stringClass}), up, pile);
    ASSERT_NE(routine, nullptr);
    EXPECT_TRUE(ScriptClassIsSubclassOf(routine->klass, c.objectClass));
    EXPECT_EQ(server.GetRequestCount(), 0u) << "nothing is sent before the enumerator runs";
    EXPECT_EQ(up->www, nullptr);
    EXPECT_FALSE(up->isDone);
    Run(reinterpret_cast<TE::IEnumeratorObject*>(routine));
    EXPECT_TRUE(up->isDone);
    EXPECT_FALSE(up->isError) << Utf8(up->error);
    ASSERT_EQ(server.GetRequestCount(), 1u);
    // One tagged entry, the stack bottom first.
    const std::string data = save.Forms().at(0).at("data");
    EXPECT_EQ(data.substr(0, 6), std::string("\x7e\x04pile"));
    // The length is given because the text holds zero bytes. It shows the count 3 in four bytes,
    // low byte first, and then each string behind its length byte. The literal is split because a
    // hex escape would otherwise swallow the letters a, b and c as further digits.
    const std::string body("\x00\x03\x00\x00\x00\x01" "a\x01" "b\x01" "c\x7b", 12);
    // Without this check a shorter entry would make the subtraction below wrap around.
    ASSERT_GE(data.size(), body.size());
    EXPECT_EQ(data.substr(data.size() - body.size()), body);

    auto* gold = static_cast<ScriptDictionaryOf<ScriptString*, int32_t>*>(
        ScriptCollectionNew(ScriptGetGenericDictionaryClass(c.stringClass, c.int32Class)));
    ScriptString* z = ScriptStringNew("z");
    int32_t value = 26;
    ScriptHashedAdd(gold, &z, &value, false);
    Run(reinterpret_cast<TE::IEnumeratorObject*>(invoke(
        find("Upload", "System.Collections.Generic.Dictionary`2[!!0,!!1]", {c.stringClass, c.int32Class}), Vx2ScriptWeb::New(Id("/vx2?tag=gold")), gold)));
    // Two rows of three with 12 in the last cell; swapped dimensions or a wrong cell order would
    // not bring it back at (1, 2).
    auto* grid = static_cast<ScriptArray2DOf<int32_t>*>(ScriptArrayNew2D(c.int32Class, 2, 3));
    *static_cast<int32_t*>(ScriptArray2DAt(grid, 1, 2)) = 12;
    Run(reinterpret_cast<TE::IEnumeratorObject*>(invoke(find("Upload", "!!0[,]", {c.int32Class}), Vx2ScriptWeb::New(Id("/vx2?tag=grid")), grid)));
    int32_t level = 7;
    Run(reinterpret_cast<TE::IEnumeratorObject*>(invoke(find("Upload", "!!0", {c.int32Class}), Vx2ScriptWeb::New(Id("/vx2?tag=level")), &level)));
    // A string travels as itself, not boxed: its entry ends in its bytes.
    Run(reinterpret_cast<TE::IEnumeratorObject*>(
        invoke(find("Upload", "!!0", {c.stringClass}), Vx2ScriptWeb::New(Id("/vx2?tag=motto")), ScriptStringNew("hi"))));
    const std::string motto = save.Forms().back().at("data");
    ASSERT_GE(motto.size(), 4u);
    // The length byte 2, the two letters and the closing byte make up the last four bytes.
    EXPECT_EQ(motto.substr(motto.size() - 4), std::string("\x02hi\x7b"));

    Vx2ScriptWeb* down = Vx2ScriptWeb::New(Id("/vx2?tag=pile"));
    Run(down->Download());
    auto* back = reinterpret_cast<ScriptStackOf<ScriptString*>*>(
        invoke(find("LoadStack", "System.String", {c.stringClass}), down, ScriptStringNew("pile")));
    ASSERT_NE(back, nullptr);
    ScriptString* top = nullptr;
    // Peeking leaves the item in place, so the count below is still 3. With "c" on top again, the
    // bottom-first order of the entry has been turned back into the same stack.
    ASSERT_TRUE(ScriptStackPeek(back, &top));
    EXPECT_EQ(Utf8(top), "c");
    EXPECT_EQ(ScriptCollectionCount(back), 3);

    Vx2ScriptWeb* goldDown = Vx2ScriptWeb::New(Id("/vx2?tag=gold"));
    Run(goldDown->Download());
    auto* goldBack = reinterpret_cast<ScriptDictionaryOf<ScriptString*, int32_t>*>(
        invoke(find("LoadDictionary", "System.String", {c.stringClass, c.int32Class}), goldDown, ScriptStringNew("gold")));
    ASSERT_NE(goldBack, nullptr);
    // The key is the string object made before the upload, while the dictionary was rebuilt from
    // bytes, so the lookup has to match by content. A negative index means not found.
    const int32_t at = ScriptHashedFind(goldBack, &z);
    ASSERT_GE(at, 0);
    EXPECT_EQ(*static_cast<int32_t*>(ScriptHashedValueAt(goldBack, at)), 26);

    Vx2ScriptWeb* gridDown = Vx2ScriptWeb::New(Id("/vx2?tag=grid"));
    Run(gridDown->Download());
    auto* gridBack = reinterpret_cast<ScriptArray*>(invoke(find("Load2DArray", "System.String", {c.int32Class}), gridDown, ScriptStringNew("grid")));
    ASSERT_NE(gridBack, nullptr);
    EXPECT_EQ(ScriptArrayGetDimensionLength(gridBack, 0), 2);
    EXPECT_EQ(ScriptArrayGetDimensionLength(gridBack, 1), 3);
    EXPECT_EQ(*static_cast<int32_t*>(ScriptArray2DAt(gridBack, 1, 2)), 12);

    Vx2ScriptWeb* levelDown = Vx2ScriptWeb::New(Id("/vx2?tag=level"));
    Run(levelDown->Download());
    // A runtime invoke hands a value type back boxed, so the number is unboxed before it is
    // compared.
    ScriptObject* boxed = invoke(find("Load", "System.String", {c.int32Class}), levelDown, ScriptStringNew("level"));
    ASSERT_NE(boxed, nullptr);
    EXPECT_EQ(*static_cast<const int32_t*>(ScriptObjectUnbox(boxed)), 7);
}

// Downloaded records fill components in place, one or an array of them, by
// the generic Load and LoadArray that take the components.
TEST_F(Vx2WebStorage, DownloadedRecordsFillComponentsThroughTheGenericLoads)
{
    Vx2Folder folder;
    const ScriptClass* web = ScriptClassFromName(RegisterVaultkeepAssembly(), "", "Vx2Web");
    const ScriptClass* types = ScriptClassFromName(RegisterVaultkeepAssembly(), "", "Vx2Type");
    ScriptClass* transformClass = ScriptClassFromName(ScriptImageFind("TevloEngine"), "TevloEngine", "Transform");
    ASSERT_NE(web, nullptr);
    ASSERT_NE(types, nullptr);
    ASSERT_NE(transformClass, nullptr);
    // Compares the whole parameter list, since the overloads wanted here take a tag together with
    // the components, and closes the match over Transform.
    auto find = [&](const ScriptClass* klass, const char* name, const std::vector<std::string>& parameters) -> const ScriptMethod* {
        for (const ScriptMethod* d : klass->methods)
        {
            if (!d->genericDefinition || d->name != name || d->parameters.size() != parameters.size())
                continue;
            bool same = true;
            for (size_t i = 0; i < parameters.size() && same; ++i)
                same = ScriptTypeGetName(d->parameters[i]).c_str() == parameters[i];
            if (same)
                return ScriptMethodMakeGeneric(d, &transformClass, 1);
        }
        return nullptr;
    };
    // Returns the exception's class name, empty if there was none, instead of failing on it,
    // because the last call of this test is meant to throw.
    auto invoke = [](const ScriptMethod* m, void* self, std::vector<void*> args) {
        EXPECT_NE(m, nullptr);
        ScriptObject* exception = nullptr;
        ScriptObject* result = ScriptRuntimeInvoke(m, self, args.data(), &exception);
        return std::pair<ScriptObject*, std::string>(result, exception != nullptr ? exception->klass->name.c_str() : "");
    };
    const ScriptMethod* getOrCreate = find(types, "GetOrCreate", {});
    ScriptObject* wrappers[3];
    ::Transform* transforms[3];
    std::vector<Vx2TransformRecord> records(3);
    for (int i = 0; i < 3; ++i)
    {
        wrappers[i] = invoke(getOrCreate, nullptr, {nullptr}).first;
        ASSERT_NE(wrappers[i], nullptr);
        // The wrapper and the native transform are the same component, so what a load does to the
        // wrapper can be read from transforms[i].
        transforms[i] = &ScriptingObjectToObject<::Transform>(wrappers[i]);
        // The x positions are 1, 2 and 3, which tells later which record ended up in which
        // component.
        transforms[i]->SetPosition(Vector3f(float(i + 1), 0, 0));
        Vx2Engine::Capture(*transforms[i], records[size_t(i)]);
    }
    // The entries as the library writes them, stored on the server raw.
    ASSERT_EQ(Vx2::SaveObject(*transforms[0], "one?tag=one"), kVx2Ok);
    ASSERT_EQ(Vx2::SaveArray(records, "three?tag=three"), kVx2Ok);
    // Sends the saved file's bytes unchanged as a raw upload, so the tag in the address has to be
    // the one the file was saved with.
    auto upload = [&](const char* file, const char* tag) {
        const std::vector<uint8_t> bytes = folder.Read(file);
        auto* array = static_cast<ScriptArrayOf<uint8_t>*>(ScriptArrayNew(ScriptGetCorlib().byteClass, intptr_t(bytes.size())));
        std::copy(bytes.begin(), bytes.end(), array->Data());
        Run(Vx2ScriptWeb::New(Id(std::string("/vx2?tag=") + tag))->UploadRaw(array));
    };
    upload("one", "one");
    upload("three", "three");
    // Done after the saves, so that any position other than zero below must come from a download.
    for (::Transform* t : transforms)
        t->SetPosition(Vector3f(0, 0, 0));

    // No tag manager runs here, so the record's tag is refused in the log.
    LogCapture tagless;
    Vx2ScriptWeb* one = Vx2ScriptWeb::New(Id("/vx2?tag=one"));
    Run(one->Download());
    // The record was taken from the first transform but is loaded into the second, whose x goes
    // from 0 to 1.
    EXPECT_EQ(invoke(find(web, "Load", {"System.String", "!!0"}), one, {ScriptStringNew("one"), wrappers[1]}).second, "");
    EXPECT_EQ(transforms[1]->GetPosition().x, 1.0f);

    Vx2ScriptWeb* three = Vx2ScriptWeb::New(Id("/vx2?tag=three"));
    Run(three->Download());
    // Three records meet two components. The first record, x 1, goes to transforms[2] and the
    // second, x 2, to transforms[0]; the third has no place and raises the exception.
    auto* two = static_cast<ScriptArrayOf<ScriptObject*>*>(ScriptArrayNew(transformClass, 2));
    two->Data()[0] = wrappers[2];
    two->Data()[1] = wrappers[0];
    EXPECT_EQ(invoke(find(web, "LoadArray", {"System.String", "!!0[]"}), three, {ScriptStringNew("three"), two}).second,
        "IndexOutOfRangeException");
    // The components filled before the exception keep their new values; the load does not roll
    // them back.
    EXPECT_EQ(transforms[2]->GetPosition().x, 1.0f);
    EXPECT_EQ(transforms[0]->GetPosition().x, 2.0f);
}
