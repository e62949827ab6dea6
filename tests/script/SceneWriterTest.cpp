/*
 * Tests the scene writer by saving loaded scenes and checking the bytes it produces: an exact
 * line-by-line layout for a small scene, load-save-load-save round trips that must give identical
 * files and identical connection constants, and the reuse of SceneWriteBuffers across scenes and
 * edits. The SceneWriter fixture extends SceneFixture, whose document, application, commands, host
 * messages and test folder dir every test shares. Save writes through SaveSceneAs and reads the
 * file back in binary, so CR LF pairs stay visible. Header, Section, Spaced and Sub rebuild the
 * comment banners of the file format, so expected text can be assembled piece by piece. Saved
 * bytes are Shift JIS and pass through ShiftJisToUtf8 before they are compared with the UTF-8
 * literals here.
 */
#include <algorithm>
#include <array>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>

#include "SceneFixture.h"
#include "base/TextEncoding.h"
#include "script/SceneWriter.h"
#include "sim/ObjGround.h"

namespace korvan {
namespace {

using testing::SceneFixture;
using testing::SmallBmp;

// The format attribute lets the compiler check the arguments against the printf format. Output
// goes into a fixed 512-byte buffer, which is enough for the single lines built here. vsnprintf
// cuts longer text short and always ends it with a terminator.
__attribute__((format(printf, 1, 2))) std::string Fmt(const char* format, ...) {
    char buffer[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    return buffer;
}

// Binary mode keeps every CR byte, so callers can check line ends and compare files byte for byte.
std::string ReadBytes(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

class SceneWriter : public SceneFixture {
  protected:
    // Saves the loaded scene to name in the test folder and returns the bytes written.
    std::string Save(const std::string& name) {
        std::string path = (dir / name).string();
        // EXPECT rather than ASSERT, so the file is still read back and its bytes returned even
        // when the save reports failure.
        EXPECT_TRUE(SaveSceneAs(document, *application, path));
        return ReadBytes(path);
    }
    // load -> save -> load -> save: the two saved files must be the same bytes, and the scene
    // loaded back must have the connection constants the scene had.
    void ExpectRoundTrip(const std::string& scene) {
        ASSERT_TRUE(Load(scene));
        // Taken before the first save, so these are the values from the script as it ran, not from
        // the writer's output.
        const std::vector<double> constants = ConnectionConstants();
        const std::string first = Save("first.txt");
        // LoadScene replaces the document with the saved file. On failure the saved text is
        // printed as UTF-8, so the line the loader rejected can be seen.
        ASSERT_TRUE(commands.LoadScene((dir / "first.txt").string(), 0, 0)) << ShiftJisToUtf8(first);
        const std::vector<double> reloaded = ConnectionConstants();
        ASSERT_EQ(reloaded.size(), constants.size());
        for (std::size_t k = 0; k < constants.size(); ++k)
            EXPECT_EQ(reloaded[k], constants[k]) << "record " << k / 4 << ", value " << k % 4;
        const std::string second = Save("second.txt");
        // Equal bytes after a second pass show that the writer's output is a fixed point: reading
        // it back loses nothing that the next save would write.
        EXPECT_EQ(ShiftJisToUtf8(first), ShiftJisToUtf8(second));
        // gtest builds the streamed message only when the expectation fails, so front() is read
        // only when at least one message exists.
        EXPECT_TRUE(host.messages.empty()) << host.messages.front();
    }
    // Every connection record's spring, damping and break values, body by body (a body's records
    // sorted: the file makes each connection from the body listed first).
    std::vector<double> ConnectionConstants() const {
        std::vector<double> values;
        // Bodies are visited by index, so the reloaded scene must list its bodies in the same
        // order for the values to line up.
        for (int i = 0; i < document.scene.Count(); ++i) {
            std::vector<std::array<double, 4>> records;
            for (const _JOININFO& j : document.scene.Body(i)->joins)
                records.push_back({j.baseStrength, j.effStrength, j.effFriction, j.effBreak});
            // Sorting makes the comparison ignore the order in which a body's connections were
            // attached. The arrays compare field by field, starting with baseStrength.
            std::sort(records.begin(), records.end());
            for (const auto& r : records) values.insert(values.end(), r.begin(), r.end());
        }
        return values;
    }
};

std::string Header() {
    // Each banner line is an apostrophe, a space and 128 dash or slash characters, so 130
    // characters before the LF.
    const std::string dashes = "' " + std::string(128, '-') + "\n",
                      slashes = "' " + std::string(128, '/') + "\n";
    return dashes + slashes + dashes;
}

std::string Section(const std::string& title) {
    const std::string blank4 = "' \n' \n' \n' \n";
    // The title line is an apostrophe, 47 spaces, the title and one trailing space, with four
    // blank comment lines above and below. The file's own title line uses 48 spaces and three
    // blanks below, so it is built separately in the first test.
    return Header() + blank4 + "'" + std::string(47, ' ') + title + " \n" + blank4;
}

std::string Spaced() {
    std::string line = "' ";
    // 64 repetitions of "- " give the same 130-character width as the Header lines.
    for (int i = 0; i < 64; ++i) line += "- ";
    return line + "\n";
}

std::string Sub(const std::string& word) {
    // The bare apostrophe lines have no trailing space, unlike the "' " blank lines used
    // elsewhere, so the two kinds must not be swapped.
    return "'\n' " + word + "\n'\n";
}

// The expected file is built with plain LF and compared line by line, after removing the CR that
// the first loop proves ends every saved line.
TEST_F(SceneWriter, SmallSceneIsWrittenLineByLineInShiftJisWithCrLf) {
    ASSERT_TRUE(Load(R"(
Set Base = Application.AddObj( "BOX" , "台" )
Base.RHO = -1
Base.colorR = 0.5 : Base.colorG = 0.5 : Base.colorB = 0.5
Base.SetPosition 0, 0, -0.5
Set Wheel = Application.AddObj( "CYLINDER" , "輪" )
Wheel.widthR = 0.5
Wheel.widthW = 0.2
Wheel.colorR = 0.5 : Wheel.colorG = 0.5 : Wheel.colorB = 0.5
Application.Join2_Horz Base, 0, 0, 0, 0, 0.1, 0, Wheel, 0, 0, 0.5, 0, 0.1, 0
)"));
    const CObj& base = *Body("台");
    const CObj& wheel = *Body("輪");
    const std::string bytes = Save("small.txt");

    // Every line ends in CR LF, and nowhere is there a bare LF.
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        // A LF at byte 0, or one not preceded by CR, fails at once with its byte offset.
        if (bytes[i] == '\n') {
            ASSERT_TRUE(i > 0 && bytes[i - 1] == '\r') << "bare LF at byte " << i;
        }
    }

    // Velocity, angular velocity and angle are all zero here, so their three %24.16e fields share
    // this one string.
    const std::string zero3 = Fmt("%24.16e , %24.16e , %24.16e\n", 0.0, 0.0, 0.0);
    // Every body's position block has the same shape; only the variable name and the z coordinate
    // differ (Base sits at -0.5, Wheel at 0).
    auto position = [&](const char* v, double z) {
        return Sub("位置情報") + Fmt("%s.SetPosition        %24.16e , %24.16e , %24.16e\n", v, 0.0, 0.0, z) +
               v + ".SetVelocity        " + zero3 + v + ".SetAngularVelocity " + zero3 + v +
               ".SetAngle           " + zero3 + "' \n";
    };
    auto attributes = [&](const char* v) {
        return std::string(v) + ".Transparent =      0\n" + v + ".colorR =    0.5\n" + v +
               ".colorG =    0.5\n" + v + ".colorB =    0.5\n";
    };
    const std::string blank = "' \n", row0 = "                                     " +
                                             Fmt("%12g , %12g , %12g ,_\n", 0.0, 0.0, 0.0);
    std::string expected =
        Header() + "' \n' \n' \n' \n'" + std::string(48, ' ') +
        "KORVAN3 Version 3.02 Scene File \n' \n' \n' \nApplication.CheckVersion 3.02 \n' \n' \n' \n";
    expected += Section("オブジェクトの作成と基本物性の設定");
    expected += Spaced() + Sub("作成") + "Set Base = Application.AddObj( \"BOX\" , \"台\" )\n" +
                Sub("サイズ") + "Base.widthX =      1 ' ( 幅  =   1000 mm )\n" +
                "Base.widthY =      1 ' ( 奥行=   1000 mm )\n" +
                "Base.widthZ =      1 ' ( 高さ=   1000 mm )\n" + Sub("基本属性") +
                "Base.RHO =     -1 ' ( 完全固定 )\n" + attributes("Base") + position("Base", -0.5) + blank;
    expected +=
        Spaced() + Sub("作成") + "Set Wheel = Application.AddObj( \"CYLINDER\" , \"輪\" )\n" + Sub("サイズ") +
        "Wheel.widthR =    0.5 ' ( 半径=    500 mm )\n" + "Wheel.widthW =    0.2 ' ( 長さ=    200 mm )\n" +
        Sub("基本属性") +
        Fmt("Wheel.RHO =   1000 ' ( 質量= %6g kg , 体積= %6g m^3 )\n", wheel.mass, wheel.mass / 1000) +
        attributes("Wheel") + position("Wheel", 0) + blank + blank;
    expected += Section("カメラの作成と配置") + blank;
    expected += Section("計器の作成と配置") + "'\n'\n" + blank;
    expected += Section("BGM ウィンドウの作成と配置") + blank;
    // The connection header uses the constants of the base body's first record, because the file
    // makes each connection from the body listed first.
    const _JOININFO& r0 = base.joins.at(0);
    expected += Section("オブジェクト同士の接続") +
                Fmt("' 台 と 輪 の２点接続 (基準K=%e , 基準R=%e)\n", r0.baseStrength, r0.baseFriction) +
                "Application.Join2_Horz Base ,_\n" + row0 + "                                     " +
                Fmt("%12g , %12g , %12g ,_\n", 0.0, 0.1, 0.0) + "                  Wheel ,_\n" +
                "                                     " + Fmt("%12g , %12g , %12g ,_\n", 0.0, 0.0, 0.5) +
                "                                     " + Fmt("%12g , %12g , %12g ,_\n", 0.0, 0.1, 0.0) +
                "                  -1 , -1 , 0 \n\n" + blank + blank + blank;
    expected += Section("衝突可能性の定義") + blank;
    expected += Section("ユーザーインターフェースの定義") + blank;
    // Default gravity writes no gravity line.
    expected += Section("全体の環境設定") +
                "Application.GrabForce = 100000\nApplication.PreCalcTime =      0\n" +
                "Application.CurTime =      0\n" + "Application.ShowControl \"CPU\" , 1  \n" +
                "Application.ShowControl \"BGM\" , 1  \n" + "Application.ShowControl \"METER\" , 1  \n" +
                "Application.ShowControl \"PANEL\" , 1  \n" + "' \n' \n' \n' End of File\n";

    // getline splits on LF, so each line from the file still holds its CR, which pop_back removes
    // before the comparison.
    std::istringstream want(expected), got(ShiftJisToUtf8(bytes));
    std::string a, b;
    for (int line = 1; std::getline(want, a); ++line) {
        ASSERT_TRUE(std::getline(got, b)) << "file ends before line " << line << ": " << a;
        // An empty line would mean a LF with no CR before it, and pop_back on an empty string
        // would be undefined.
        ASSERT_FALSE(b.empty());
        b.pop_back();  // CR
        ASSERT_EQ(a, b) << "line " << line;
    }
    // The file must not hold any line beyond the expected ones.
    EXPECT_FALSE(std::getline(got, b)) << "extra line: " << b;
}

TEST_F(SceneWriter, EveryRecordKindSurvivesALoadSaveRoundTrip) {
    // The music record adds a.wav, so a file with that name is created in the test folder first.
    Write("a.wav", "RIFF");
    // The script uses every connection kind, every key, force, crash, gear, sound, view, meter and
    // music record, and non-default environment settings, so each record's writer is exercised by
    // one round trip.
    ExpectRoundTrip(R"(
Set G = Application.AddObj( "GROUND" , "地面" )
G.RHO = -1
Set A = Application.AddObj( "BOX" , "箱 A" )
A.widthX = 0.5
A.crashPointX = 3
A.SetPosition 0, 0, 1
A.SetVelocity 0.1, 0.2, 0.3
A.ShadeThrow = 1
Set B = Application.AddObj( "CYLINDER" , "B" )
B.crashPointR = 12
B.SetPosition 1, 0, 1
Set C = Application.AddObj( "BOX" , "C" )
C.SetPosition 0, 1, 1
Set D = Application.AddObj( "BOX" , "D" )
D.SetPosition 0, 2, 1
Application.Join1 A, 0.1, 0, 0, B, 0, 0.1, 0, -2, -3, 0.5
Application.Join2_Vert A, 0, 0, 0, 0, 0, 0.1, C, 0, 0, 0, 0, 0, 0.1
Application.Join2 C, 0, 0, 0, 0.1, 0, 0, D, 0, 0, 0, 0.1, 0, 0
Application.Join4 D, 0, 0, 0, 0.1, 0, 0, 0, 0.1, 0, G, 0, 2, 0, 0.1, 0, 0, 0, 0.1, 0, 1000, 10, 0
A.MoveJointByKey B, 38, 40, 0.01, -0.1, 0.1, 0, 0, 0, 1, 0, 0, 0.5, 0.02
A.RotateJointByKey C, 37, 39, 0.02, -1, 1, 0, 0, 0, 0, 0, 1, 0, 0
C.SlideJointByKey D, 33, 34, 0.03, 0, 0.2, 0, 0, 0, 0, 1, 0, 0, 0
D.AddMoveForceX 0, 0.1, 0.5, 6.28
D.AddMoveForceZ 1, 0.2, 0, 3
A.AddCrash G, -1, 0.9, 0.8, 0.02, -2, -3
B.AddGear A, 2
A.AddMoveByKey 87, 0, 10, 0
A.AddRotateByKey 65, 0, 0, 5
B.AddBrakeByKey 32, 0, 80, 0
A.SetCrashSoundMode 1
A.SetSpeedSoundMode 2
A.SetSpeedSoundMode1param 0.5, 2
Set V = Application.AddObj( "VIEW" , "追跡" )
V.left = 0.5
V.fixH = 1
V.projection = 0.5
A.AddView V, -6, 0, 2.5, 0, 0, 0, 0, 0, 1
Set M = Application.AddObj( "METER" , "速度計" )
A.AddMeter M, 0, 3.6
Set Music = Application.AddObj( "MUSIC" , "BGM" )
Music.AddFile "a.wav"
Application.GravityX = 1
Application.PreCalcTime = 0.5
Application.ShowControl "BGM", 0
)");
}

TEST_F(SceneWriter, EverySampleSceneSurvivesALoadSaveRoundTrip) {
    // The samples live in the source tree, whose path must come from the environment; without it
    // the test stops here.
    const char* root = std::getenv("KORVAN_SOURCE_DIR");
    ASSERT_NE(root, nullptr);
    for (const char* name : {"car.txt", "arm.txt", "chain.txt", "suspension.txt"}) {
        // An ASSERT that fails inside ExpectRoundTrip returns only from that call, so the loop
        // still goes on to the next sample, and the trace names the failing one.
        SCOPED_TRACE(name);
        ExpectRoundTrip(ReadBytes(std::string(root) + "/Samples/" + name));
    }
}

// The backups write every scene into the storage of the last one: a smaller scene after a larger
// one must leave nothing of the larger behind, in any of the buffers.
TEST_F(SceneWriter, BuffersKeptBetweenScenesHoldOnlyTheLatestScene) {
    const char* root = std::getenv("KORVAN_SOURCE_DIR");
    ASSERT_NE(root, nullptr);
    SceneWriteOptions options;
    options.saveFolder = dir.string() + "/";
    SceneWriteBuffers buffers;
    // The scenes shrink in order: a full sample, one box, then an empty script with no bodies at
    // all, so each pass writes less than the last into the same buffers.
    for (const std::string& scene :
         {ReadBytes(std::string(root) + "/Samples/car.txt"),
          std::string("Set A = Application.AddObj( \"BOX\" , \"箱\" )\n"), std::string()}) {
        ASSERT_TRUE(Load(scene));
        // The bytes returned are held in the buffers and are compared with a writing that starts
        // from nothing.
        const std::string& kept = SceneFileBytes(document, options, buffers);
        EXPECT_EQ(kept, SceneFileBytes(document, options));
    }
}

// A backup keeps the bytes of every body's parts of the file and writes a part again only when
// what it would write has changed. After each change here, the same buffers must give the bytes a
// fresh writing gives; each change reaches a part through something the part does not own.
TEST_F(SceneWriter, KeptBodyPartsFollowEveryChange) {
    const char* root = std::getenv("KORVAN_SOURCE_DIR");
    ASSERT_NE(root, nullptr);
    ASSERT_TRUE(Load(ReadBytes(std::string(root) + "/Samples/car.txt")));
    // Only the buffered writer is quiet, so any messages come only from the fresh writing. Both
    // options must always point at the same folder so their outputs can match.
    SceneWriteOptions quiet, fresh;
    quiet.quiet = true;
    quiet.saveFolder = fresh.saveFolder = dir.string() + "/";
    SceneWriteBuffers buffers;
    // The ground is looked up anew on each call, so the lambda follows the document through the
    // later changes.
    auto ground = [&] { return dynamic_cast<CObjGround*>(Body("地面")); };
    ASSERT_NE(ground(), nullptr);
    // The changes run in order and each one stays in effect, so every step is checked on top of
    // all earlier ones; the first ("none") checks the initial buffered write itself.
    const std::pair<const char*, std::function<void()>> changes[] = {
        {"none", [] {}},
        {"a relief image", [&] { ground()->heightImagePath = (dir / "relief" / "a.bmp").string(); }},
        {"the folder the file goes to",
         [&] { quiet.saveFolder = fresh.saveFolder = (dir / "relief").string() + "/"; }},
        {"a body moved", [&] { Body("車体")->SetPosition(1, 2, 3); }},
        {"a joined body renamed", [&] { Body("車体")->varName = "Body"; }},
        {"the view renamed", [&] { document.views.front()->varName = "Eye"; }},
        {"the first body deleted", [&] { commands.DeleteBody(document.scene.Body(0)); }},
        {"a smaller scene", [&] { ASSERT_TRUE(Load("Set A = Application.AddObj( \"BOX\" , \"箱\" )\n")); }},
    };
    for (const auto& [name, change] : changes) {
        SCOPED_TRACE(name);
        change();
        const std::string& kept = SceneFileBytes(document, quiet, buffers);
        EXPECT_EQ(ShiftJisToUtf8(kept), ShiftJisToUtf8(SceneFileBytes(document, fresh)));
    }
}

// A body's variable name comes from the first line that creates it. A word there that no script
// can keep an object in (a built-in's name, a keyword, a member of the script's item, the word
// after a spelling of Set the scan does not read) is not taken: the file saved with it did not
// load. Such a body takes the name of a later line, or keeps its own.
TEST_F(SceneWriter, VariableWordsThatCannotHoldAnObjectAreNotTakenAsNames) {
    ExpectRoundTrip(R"(
SeT a = Application.AddObj( "BOX" , "A" )
' Set MsgBox = Application.AddObj( "BOX" , "B" )
' Set Dim = Application.AddObj( "BOX" , "B" )
Set b = Application.AddObj( "BOX" , "B" )
' Set Application = Application.AddObj( "BOX" , "C" )
' Set Left = Application.AddObj( "BOX" , "C" )
Set c = Application.AddObj( "BOX" , "C" )
a.AddCrash b
Application.Join1 b, 0, 0, 0.5, c, 0, 0, -0.5
)");
    // Three bodies: the commented-out lines create none, yet their names are still considered and
    // passed over by the name scan.
    ASSERT_EQ(document.scene.Count(), 3);
    EXPECT_EQ(Body("B")->varName, "b");
    EXPECT_EQ(Body("C")->varName, "c");
    // "SeT" is a spelling the scan does not read, and no later line creates A, so A keeps a
    // generated name that begins with ObjBOX.
    EXPECT_TRUE(Body("A")->varName.starts_with("ObjBOX")) << Body("A")->varName;
}

// A fixed body keeps the mass it had when it was fixed, and that mass sets the stiffness of its
// connections: an 8 kg anchor fixed after MakeModel must not come back as the 1000 kg of a new box
// (125 times stiffer connections). A body fixed without a model of its own writes no more lines.
TEST_F(SceneWriter, FixedBodyKeepsItsMassThroughTheFile) {
    // Anchor is a 0.2 m cube, 0.008 m^3 at the default density of 1000, so 8 kg, and MakeModel
    // runs before RHO = -1 fixes it. Post is fixed with no MakeModel of its own.
    const std::string scene = R"(
Set Anchor = Application.AddObj( "BOX" , "錨" )
Anchor.widthX = 0.2 : Anchor.widthY = 0.2 : Anchor.widthZ = 0.2
Anchor.MakeModel
Anchor.RHO = -1
Anchor.SetPosition 0, 0, 2
Set Post = Application.AddObj( "CYLINDER" , "柱" )
Post.RHO = -1
Set Bob = Application.AddObj( "BOX" , "重り" )
Bob.widthX = 0.1 : Bob.widthY = 0.1 : Bob.widthZ = 0.1
Bob.SetPosition 0, 0, 1.85
Application.Join1 Anchor, 0, 0, -0.1, Bob, 0, 0, 0.05
Application.Join1 Post, 0, 0, 0, Bob, 0, 0, -0.05
)";
    ExpectRoundTrip(scene);
    ASSERT_NE(Body("錨"), nullptr);
    EXPECT_DOUBLE_EQ(Body("錨")->mass, 8);
    // 3000000 per kilogram times the anchor's 8 kg gives 24,000,000; the 1000 kg of a new box
    // would give 3,000,000,000, which is 125 times more.
    EXPECT_DOUBLE_EQ(Body("錨")->joins[0].baseStrength, 3000000 * 8);
    const std::string saved = ShiftJisToUtf8(Save("anchor.txt"));
    // The saved order matters: the mass is set, MakeModel is run, and only then is the body fixed,
    // so the reload computes the same 8 kg before fixing.
    EXPECT_NE(
        saved.find("Anchor.RHO = 1000 ' ( 固定前の質量= " + Fmt("%6g", 8.0) +
                   " kg )\r\nAnchor.MakeModel\r\nAnchor.RHO = " + Fmt("%6g", -1.0) + " ' ( 完全固定 )\r\n"),
        std::string::npos)
        << saved;
    EXPECT_EQ(saved.find("Post.MakeModel"), std::string::npos);  // it kept the mass it was created with
}

// A scene built the way hand-written scripts build one: a class makes each wheel and is
// instantiated four times, With blocks set the bodies up. The saved file holds plain lines
// that give back the same bodies.
TEST_F(SceneWriter, AScriptWithClassesWithAndDatesBuildsBodiesThatSurviveARoundTrip) {
    // The first four wheels differ only in position. Wheels 2 and 3 get a radius computed from the
    // date literal, so the script has to run for the bodies to take their values.
    const std::string scene = R"(
Set Ground = Application.AddObj( "GROUND" , "Ground" )
With Ground
    .widthX = 100 : .widthY = 100 : .widthZ = 1 : .RHO = -1
End With
Set Car = Application.AddObj( "BOX" , "Body" )
With Car
    .widthX = 2 : .widthY = 1 : .widthZ = 0.3 : .RHO = 200
    .SetPosition 0, 0, 0.5
End With

Class Wheel
    Public Radius, Body
    Private Sub Class_Initialize
        Radius = 0.3
    End Sub
    Public Sub Build(name, x, y)
        Set Body = Application.AddObj("CYLINDER", name)
        With Body
            .widthR = Radius : .widthW = 0.2 : .RHO = 500
            .SetPosition x, y, Radius
        End With
        Application.Join2_Horz Body, 0, 0, 0, 0, 0.1, 0, Car, x, y, -0.2, 0, 0.1, 0
    End Sub
End Class

Dim wheels(3), k, built
built = #2020-01-31#
For k = 0 To 3
    Set wheels(k) = New Wheel
    If k >= 2 Then wheels(k).Radius = 0.3 + Month(DateAdd("m", 1, built)) * 0.025
    wheels(k).Build "Wheel" & k, IIf(k Mod 2 = 0, 0.8, -0.8), IIf(k < 2, 0.6, -0.6)
Next
)";
    // VBScript has no built-in IIf, so a small function is put in just ahead of the loop that
    // calls it. The split is at the Dim line, leaving the class and bodies before it.
    ASSERT_TRUE(Load(scene.substr(0, scene.find("Dim wheels")) + R"(
Function IIf(c, a, b)
    If c Then IIf = a Else IIf = b
End Function
)" + scene.substr(scene.find("Dim wheels"))));
    // Six bodies: the ground, the car body and four wheels, one from each Build call.
    ASSERT_EQ(document.scene.Count(), 6);
    ASSERT_NE(Body("Wheel3"), nullptr);
    // One month after the date literal falls in month 2, so the radius is 0.3 + 2 × 0.025 = 0.35,
    // and SetPosition puts z at that radius.
    EXPECT_DOUBLE_EQ(Body("Wheel3")->Position(0).z, 0.35);
    // k = 0 gives k Mod 2 = 0, so IIf picks 0.8 for x.
    EXPECT_DOUBLE_EQ(Body("Wheel0")->Position(0).x, 0.8);
    const std::string first = Save("first.txt");
    ASSERT_TRUE(commands.LoadScene((dir / "first.txt").string(), 0, 0)) << ShiftJisToUtf8(first);
    // The saved file holds no class, With or date code, yet it must give the same six bodies and
    // the same computed height.
    ASSERT_EQ(document.scene.Count(), 6);
    EXPECT_DOUBLE_EQ(Body("Wheel3")->Position(0).z, 0.35);
    EXPECT_EQ(ShiftJisToUtf8(first), ShiftJisToUtf8(Save("second.txt")));
    EXPECT_TRUE(host.messages.empty()) << host.messages.front();
}

TEST_F(SceneWriter, SpringsDifferentialsAndTurnedBodiesSurviveARoundTrip) {
    // The spring is created with empty names and then joined to the differential, which uses it on
    // both of its sides; the differential also has a non-zero angle and spin.
    ExpectRoundTrip(R"(
Set S = Application.AddObj( "SPRING" , "ばね" )
S.SetSpringObjByName "", "", 5000, 50, 0.01, 0.2
Set D = Application.AddObj( "DEF" , "デフ" )
D.SetDefObj S, S, 3, 0.5, 0.25, 1.5
D.SetAngle 0.3, -0.2, 1.1
D.SetAngularVelocity 1, 2, 3
Application.Join1 S, 0, 0.15, 0, D, 0, -0.15, 0
Set B = Application.AddObj( "BOX" , "箱" )
B.SetAngle 1.5707963678949266, 0, 0
)");
}

TEST_F(SceneWriter, GroundImagesAndViewPicturesAreWrittenRelativeAndReloaded) {
    // SmallBmp gives a readable bitmap, so both ground images and both view pictures load from the
    // same file.
    Write("img/h.bmp", SmallBmp());
    ExpectRoundTrip(R"(
Set G = Application.AddObj( "GROUND" , "地面" )
G.SetHeightBmp "img\h.bmp"
G.SetColorBmp "img\h.bmp"
Set V = Application.AddObj( "VIEW" , "図" )
V.SetPicture "img\h.bmp", "img\h.bmp", 1, 0, 0, 0.5, 0.25
)");
    const std::string written = ShiftJisToUtf8(Save("ground.txt"));
    // The paths come back with backslashes and relative to the save folder, each followed by the
    // Japanese comment that names its role.
    EXPECT_NE(written.find("G.SetHeightBmp \"img\\h.bmp\" ' ( 高さを表現する画像データ )\r\n"
                           "G.SetColorBmp \"img\\h.bmp\" ' ( 色を表現する画像データ )\r\n"),
              std::string::npos);
    EXPECT_NE(written.find("V.SetPicture \"img\\h.bmp\" , \"img\\h.bmp\" , 1 , 0 , 0 , 0.5 , 0.25 \r\n"),
              std::string::npos);
}

// A saved file that does not load loses the user's work: names with quotes and line ends, and
// files named with quotes, are written as literals the loader reads back to the same text.
TEST_F(SceneWriter, NamesWithQuotesAndLineEndsComeBackUnchanged) {
    // The file name itself holds quotes, so the image path must be written with doubled quotes to
    // be found again on reload.
    Write("img/say \"h\".bmp", SmallBmp());
    ASSERT_TRUE(Load(R"(
Set G = Application.AddObj( "GROUND" , "the ""big"" one" )
G.SetColorBmp "img\say ""h"".bmp"
Set A = Application.AddObj( "BOX" , "two" & vbCrLf & "lines" )
Application.Join1 A, 0,0,0, G, 0,0,0
Set V = Application.AddObj( "VIEW" , "cam ""1""" )
)"));
    Save("saved.txt");
    ASSERT_TRUE(commands.LoadScene((dir / "saved.txt").string(), 0, 0));
    EXPECT_TRUE(host.messages.empty()) << host.messages.front();
    EXPECT_EQ(Body("the \"big\" one")->displayName, "the \"big\" one");
    EXPECT_NE(Body("two\r\nlines"), nullptr);
    // Views are checked through document.views, since the view is not a body that Body can look up
    // by name.
    EXPECT_EQ(document.views[0]->displayName, "cam \"1\"");
    auto* ground = dynamic_cast<CObjGround*>(Body("the \"big\" one"));
    ASSERT_NE(ground, nullptr);
    EXPECT_NE(ground->colorImagePath.find("say \"h\".bmp"), std::string::npos);
}

class OneController final : public GameControllers {
  public:
    bool plugged = true;
    int Count() const override { return plugged ? 1 : 0; }
    std::string Name(int index) const override { return plugged && index == 0 ? "Pad" : ""; }
    bool Read(int, ControllerState& state) override {
        state = ControllerState{};
        return false;
    }
    void SetForce(int, double, double, double) override {}
};

TEST_F(SceneWriter, ControllerRecordsAreWrittenWhileTheControllerIsThereAndLeftOutWhenItIsGone) {
    OneController pad;
    // The document keeps a pointer to pad, which lives on this test's stack for the whole test.
    document.scene.controllers = &pad;
    const std::string scene = R"(
Set A = Application.AddObj( "BOX" , "A" )
Set B = Application.AddObj( "BOX" , "B" )
Application.Join1 A, 0, 0, 0, B, 0, 0, 0
A.MoveJointByGameCtrl B, "Pad", 1, 0, 1, 0.5, 0.01, -0.1, 0.1, 0, 0, 0, 1, 0, 0, 0, 0
A.AddRotateByGameCtrl "Pad", 0, 0, 3, 2, 1, 4, 5
A.AddMoveByGameCtrl "Pad", 10, 0, 0, 0, 0
A.AddBrakeByKey 32, 0, 0, 7
)";
    // While the pad is plugged, its records are written and read back the same as the key records.
    ExpectRoundTrip(scene);
    const std::string written = ShiftJisToUtf8(Save("with-pad.txt"));
    // The joint record from the controller is split over lines with " _" continuations, the second
    // line indented by 32 spaces.
    EXPECT_NE(
        written.find(
            "A.MoveJointByGameCtrl B , _\r\n                                \"Pad\" , 1 , 0 , 1 , 0.5 , _"),
        std::string::npos);
    EXPECT_NE(written.find("A.AddRotateByGameCtrl \"Pad\" ,      0 ,      0 ,      3 , 2 , 1 , 4 , 5 \r\n"),
              std::string::npos);
    EXPECT_NE(written.find("A.AddMoveByGameCtrl \"Pad\" ,     10 ,      0 ,      0 , 0 , 0 \r\n"),
              std::string::npos);

    // With the pad gone, Count returns 0 and Name returns empty, so "Pad" no longer matches any
    // controller.
    pad.plugged = false;
    const std::string unplugged = ShiftJisToUtf8(Save("without-pad.txt"));
    EXPECT_EQ(unplugged.find("GameCtrl"), std::string::npos);
    // The key record next to them is still written, and the file without the controller records
    // must still load.
    EXPECT_NE(unplugged.find("A.AddBrakeByKey 32 ,      0,     0,     7 \r\n"), std::string::npos);
    EXPECT_TRUE(commands.LoadScene((dir / "without-pad.txt").string(), 0, 0));
}

TEST_F(SceneWriter, FileNamesAreWrittenRelativeToTheSaveFolder) {
    // The music file sits in a subfolder, so its written name depends on where the scene is saved.
    Write("sound/a.wav", "RIFF");
    ASSERT_TRUE(Load(R"(
Set M = Application.AddObj( "MUSIC" , "BGM" )
M.AddFile "sound\a.wav"
)"));
    ASSERT_EQ(document.musics.at(0)->files.size(), 1u);
    // An absolute name on a drive root that the test folder does not share cannot be made
    // relative.
    document.musics[0]->files.push_back("C:\\music\\b.wav");
    EXPECT_NE(ShiftJisToUtf8(Save("same.txt")).find("M.AddFile \"sound\\a.wav\" \r\n"), std::string::npos);
    std::filesystem::create_directories(dir / "below");
    // Saving one folder lower turns the same file into a name that climbs one level with "..".
    EXPECT_NE(ShiftJisToUtf8(Save("below/x.txt")).find("M.AddFile \"..\\sound\\a.wav\" \r\n"),
              std::string::npos);
    // A name on another root is written whole, with a message unless the writer is quiet.
    ASSERT_EQ(host.messages.size(), 2u);
    // dir / "" gives the folder with a trailing separator, which is how the message shows the save
    // folder.
    EXPECT_EQ(host.messages[0], "C:\\music\\b.wav と\n" + (dir / "").string() +
                                    " は\nルートから異なるので相対パスに変換できません");
    SceneWriteOptions quiet;
    quiet.saveFolder = (dir / "").string();
    quiet.quiet = true;
    EXPECT_NE(ShiftJisToUtf8(SceneFileBytes(document, quiet)).find("M.AddFile \"C:\\music\\b.wav\" \r\n"),
              std::string::npos);
    // The quiet writing adds no message to the two already there.
    EXPECT_EQ(host.messages.size(), 2u);
}

TEST_F(SceneWriter, FileThatCannotBeOpenedIsReportedAndNothingChanges) {
    ASSERT_TRUE(Load("Set A = Application.AddObj( \"BOX\" , \"A\" )\n"));
    // The scene folder is recorded before the failed save so the test can show it was left as it
    // was.
    const std::string folder = document.sceneFolder;
    // The "missing" folder is never created, so the file cannot be opened for writing.
    const std::string path = (dir / "missing" / "x.txt").string();
    EXPECT_FALSE(SaveSceneAs(document, *application, path));
    // Exactly one message, the path followed by the Japanese text saying it cannot be written to.
    EXPECT_EQ(host.messages, std::vector<std::string>{path + " \n\nに書き込めません"});
    EXPECT_EQ(document.sceneFolder, folder);
}

}  // namespace
}  // namespace korvan
