/*
 * Tests the scene loader end to end: most tests write a script into the fixture's folder, run it
 * through LoadScene or MergeScene, then inspect the SceneDocument, the bodies found by display
 * name, and what the RecordingHost captured as message boxes, MsgBox output, questions and
 * diagnostics. Two tests call ScanAddObjLine and FormatScriptErrorReport directly, without a load.
 * A failed load is expected to leave the initial scene of one ground and one main view. unistd.h
 * comes before SceneFixture.h, whose TestFolder calls ::getpid.
 */
#include <unistd.h>

#include <cmath>
#include <fstream>
#include <string>
#include <utility>

#include "SceneFixture.h"
#include "script/DispatchObj.h"
#include "sim/ObjBox.h"
#include "sim/ObjDef.h"
#include "sim/ObjSpring.h"

namespace korvan {
namespace {

using testing::SceneFixture;

// Adds nothing to SceneFixture; each test still gets its own folder, named by TestFolder after the
// test.
class SceneLoad : public SceneFixture {};

TEST_F(SceneLoad, SameDisplayNameTwiceBecomesNameAndNameWithCounter) {
    ASSERT_TRUE(Load(R"(
Set a = Application.AddObj( "BOX" , "A" )
Set b = Application.AddObj( "BOX" , "A" )
Set c = Application.AddObj( "CYLINDER" , "A" )
)"));
    // The three bodies keep their creation order; the type of the third does not reset the
    // counter, so the cylinder becomes "A(3)".
    ASSERT_EQ(document.scene.Count(), 3);
    EXPECT_EQ(document.scene.Body(0)->displayName, "A");
    EXPECT_EQ(document.scene.Body(1)->displayName, "A(2)");
    EXPECT_EQ(document.scene.Body(2)->displayName, "A(3)");
    EXPECT_TRUE(host.messages.empty());
}

// The type check is case-sensitive: "box" fails, AddObj yields Nothing (so the MsgBox fires), and
// the later lines still run.
TEST_F(SceneLoad, UnknownOrLowerCaseTypeIsRejectedAndTheScriptGoesOn) {
    ASSERT_TRUE(Load(R"(
Set a = Application.AddObj( "box" , "lower" )
If a Is Nothing Then MsgBox "nothing"
Set b = Application.AddObj( "BOX" , "upper" )
)"));
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.messages[0], "\"box\" は、このバージョンでは対応していないオブジェクトタイプです。");
    EXPECT_EQ(host.scriptMessages, std::vector<std::string>{"nothing"});
    // One body, not two: the loaded scene replaces the initial ground, so only "upper" is left.
    EXPECT_EQ(document.scene.Count(), 1);
}

TEST_F(SceneLoad, PropertiesReadBackWhatTheScriptAssignedNotTheLiveValue) {
    ASSERT_TRUE(Load(R"(
Set a = Application.AddObj( "BOX" , "A" )
MsgBox a.ColorR
a.ColorR = 0.25
MsgBox a.ColorR
Application.GravityZ = -1.6
MsgBox Application.GravityZ
a.widthX = 2
MsgBox a.widthX
)"));
    // Before any assignment ColorR reads "0", even though the live colorG checked below is 128 /
    // 255.
    EXPECT_EQ(host.scriptMessages, (std::vector<std::string>{"0", "0.25", "-1.6", "2"}));
    CObj* a = Body("A");
    EXPECT_EQ(a->colorR, 0.25);
    EXPECT_EQ(a->colorG, 128.0 / 255.0);
    EXPECT_EQ(document.scene.settings.GravityZ, -1.6);
    // The mass reflects widthX = 2 only because the shape is rebuilt after the script has run.
    EXPECT_EQ(a->mass, 2000);  // the loader rebuilds every shape after the script
}

TEST_F(SceneLoad, StateMethodsWriteBackThroughByReferenceArguments) {
    ASSERT_TRUE(Load(R"(
Set a = Application.AddObj( "BOX" , "A" )
a.SetAngle 0, 0, 1.5
a.GetAngle x, y, z
MsgBox x & " " & y & " " & z
a.SetPosition 1, 2, 3
a.GetPosition px, py, pz
MsgBox px + py + pz
)"));
    // "6" is 1 + 2 + 3: the three by-reference values come back as numbers, so + adds instead of
    // joining.
    EXPECT_EQ(host.scriptMessages, (std::vector<std::string>{"0 0 1.5", "6"}));
}

TEST_F(SceneLoad, CheckVersionInformsOnlyForOtherVersions) {
    // Both 3.015 and 3.02 count as this version and produce no message; only 3.01 below does.
    ASSERT_TRUE(Load("Application.CheckVersion 3.015\nApplication.CheckVersion 3.02\n"));
    EXPECT_TRUE(host.messages.empty());
    ASSERT_TRUE(Load("Application.CheckVersion 3.01\n"));
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.messages[0], "本アプリのバージョンは3.02ですが\nこのスクリプトのバージョンは3.01です。\n");
    // A number no int holds is told like any other.
    ASSERT_TRUE(Load("Application.CheckVersion 366670000\n"));
    // Messages build up across Loads in one test, so this is the second message overall.
    ASSERT_EQ(host.messages.size(), 2u);
    EXPECT_EQ(host.messages[1],
              "本アプリのバージョンは3.02ですが\nこのスクリプトのバージョンは366670000.00です。\n");
}

// The second "Car" is given "Car2", so every body keeps its own variable name; views get theirs
// from the same scan.
TEST_F(SceneLoad, VariableNamesComeFromTheAddObjLinesOfTheFile) {
    ASSERT_TRUE(Load(R"(
Set Car = Application.AddObj( "BOX" , "Body" )
Set Car = Application.AddObj( "BOX" , "Body2" )
Set Wheel = Application.AddObj("CYLINDER", "front wheel")
Set v = Application.AddObj( "VIEW" , "cam" )
)"));
    EXPECT_EQ(Body("Body")->varName, "Car");
    EXPECT_EQ(Body("Body2")->varName, "Car2");
    EXPECT_EQ(Body("front wheel")->varName, "Wheel");
    EXPECT_EQ(document.views[0]->varName, "v");
}

// The pre-scan blanks the call's punctuation; a quoted name keeps its own ("A(2)" is how a second
// "A" is named) and its doubled quotes, or the body would not find its variable name again.
TEST(AddObjScan, ReadsVariableTypeAndNameOfAnAddObjLine) {
    struct Case {
        const char* line;
        // Fields in the order varName, type, displayName.
        AddObjEntry expected;
    } cases[] = {
        {R"-(Set Car = Application.AddObj( "BOX" , "Body" ))-", {"Car", "BOX", "Body"}},
        {R"-(set w=Application.addobj("CYLINDER","front wheel"))-", {"w", "CYLINDER", "front wheel"}},
        {R"-(Set ObjBOX6 = Application.AddObj( "BOX" , "PA(2)" ))-", {"ObjBOX6", "BOX", "PA(2)"}},
        {R"-(Set x = Application.AddObj( "BOX" , "a,b.c=d%e" ))-", {"x", "BOX", "a,b.c=d%e"}},
        {R"-(Set q = Application.AddObj( "BOX" , "the ""front"" (2)" ))-", {"q", "BOX", "the \"front\" (2)"}},
        {R"-(Application.AddObj "VIEW")-", {"", "VIEW", ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        AddObjEntry entry;
        // The last case has neither Set nor a name, and both fields come back empty.
        ASSERT_TRUE(ScanAddObjLine(c.line, entry));
        EXPECT_EQ(entry.varName, c.expected.varName);
        EXPECT_EQ(entry.type, c.expected.type);
        EXPECT_EQ(entry.displayName, c.expected.displayName);
    }
    AddObjEntry entry;
    // A quoted "A(2)" alone is not enough; only AddObj calls are scanned.
    EXPECT_FALSE(ScanAddObjLine(R"-(Set a = Application.FindObj("A(2)"))-", entry));
}

TEST_F(SceneLoad, ForceAndActuationRecordsHoldTheScriptValues) {
    ASSERT_TRUE(Load(R"(
Set a = Application.AddObj( "BOX" , "A" )
Set b = Application.AddObj( "BOX" , "B" )
a.AddMoveByKey 65, 0, 0, 0
a.AddRotateByKey 66, 0, 0, 10
a.RotateJointByKey b, 37, 39, 0.01, -1, 1, 0, 0, 0, 0, 0, 1, 0, 0.25
a.SetMoveObj b, "TWIST", 37, 39, 0.01, -1, 1, 0, 0, 0, 0, 0, 1, 0, 0
a.AddMoveForceZ 1, 2, 3, 4
r = a.AddMoveByGameCtrl("no such pad", 1, 0, 0, 0, 0)
MsgBox r
)"));
    CObj* a = Body("A");
    ASSERT_EQ(a->forces.size(), 2u);
    // AddMoveByKey with a zero vector leaves both magnitude and direction at zero.
    EXPECT_EQ(a->forces[0].magnitude, 0);
    EXPECT_EQ(a->forces[0].direction, (Vec3{}));
    EXPECT_EQ(a->forces[0].key, 65);
    // AddRotateByKey 66, 0, 0, 10 is stored as a unit direction (0, 0, 1) with magnitude 10, the
    // length of the given vector.
    EXPECT_EQ(a->forces[1].magnitude, 10);
    EXPECT_EQ(a->forces[1].direction, (Vec3{0, 0, 1}));
    EXPECT_EQ(a->forces[1].forceKind, kForceRotate);
    ASSERT_EQ(a->moves.size(), 2u);
    EXPECT_EQ(a->moves[0].moveKind, kMoveRotate);
    EXPECT_EQ(a->moves[0].other, Body("B"));
    EXPECT_EQ(a->moves[0].keyPlus, 37);
    // The 0.01 in the script is not what this field holds; the test only pins the stored 0.1.
    EXPECT_EQ(a->moves[0].ffbSmoothing, 0.1);
    EXPECT_EQ(a->moves[0].displacement, 0.25);
    // An unknown kind name such as "TWIST" gives kind -1 and keeps the name as written.
    EXPECT_EQ(a->moves[1].moveKind, -1);
    EXPECT_EQ(a->moves[1].moveKindName, "TWIST");
    ASSERT_EQ(a->moveForcesZ.size(), 1u);
    EXPECT_EQ(a->moveForcesZ[0].offset, 1);
    EXPECT_EQ(a->moveForcesZ[0].amplitude, 2);
    EXPECT_EQ(a->moveForcesZ[0].phase, 3);
    EXPECT_EQ(a->moveForcesZ[0].angularFrequency, 4);
    // AddMoveByGameCtrl returns -1 for a pad that does not exist, and the load continues.
    EXPECT_EQ(host.scriptMessages, std::vector<std::string>{"-1"});
}

TEST_F(SceneLoad, CollisionDefaultsAndGearConstants) {
    ASSERT_TRUE(Load(R"(
Set a = Application.AddObj( "BOX" , "A" )
Set g = Application.AddObj( "GROUND" , "G" )
a.AddCrash g
a.AddCrash g, 1, 0.9, 0.8, 0.02, -2
a.AddGear g, 3
)"));
    const auto& r = Body("A")->interactions;
    ASSERT_EQ(r.size(), 3u);
    // AddCrash with only a partner gets these defaults; the second call overrides the spring
    // setting with its fifth argument and leaves damping at -1.
    EXPECT_EQ(r[0].type, -1);
    EXPECT_EQ(r[0].staticFriction, 0.5);
    EXPECT_EQ(r[0].dynamicFriction, 0.4);
    EXPECT_EQ(r[0].staticLimitSpeed, 0.01);
    EXPECT_EQ(r[0].springSetting, -1);
    EXPECT_EQ(r[1].springSetting, -2);
    EXPECT_EQ(r[1].dampingSetting, -1);
    // AddGear fills in fixed friction and spring constants and stores its second argument as the
    // type.
    EXPECT_EQ(r[2].kind, kInteractionGear);
    EXPECT_EQ(r[2].staticFriction, 10000);
    EXPECT_EQ(r[2].springSetting, 1000000);
    EXPECT_EQ(r[2].type, 3);
}

// Passing a VIEW where a body is expected fails the whole load instead of being skipped.
TEST_F(SceneLoad, ObjectsThatAreNotBodiesOfThisSceneAreRefused) {
    EXPECT_FALSE(Load(R"(
Set a = Application.AddObj( "BOX" , "A" )
Set v = Application.AddObj( "VIEW" , "cam" )
a.AddCrash v
)"));
    // After the failure the initial scene is still in place: the ground alone.
    EXPECT_EQ(document.scene.Count(), 1);  // the initial scene: the ground alone
}

// Mounting a view on a second body takes it off the first; both calls return 0.
TEST_F(SceneLoad, AViewRidesOnOneBodyOnly) {
    ASSERT_TRUE(Load(R"(
Set v = Application.AddObj( "VIEW" , "cam" )
Set a = Application.AddObj( "BOX" , "A" )
Set b = Application.AddObj( "BOX" , "B" )
r1 = a.AddView(v, 1,1,1, 0,0,0, 0,0,1)
r2 = b.AddView(v, 2,2,2, 0,0,0, 0,0,1)
MsgBox r1 & " " & r2
)"));
    EXPECT_TRUE(Body("A")->mountedViews.empty());
    ASSERT_EQ(Body("B")->mountedViews.size(), 1u);
    // The remaining mount holds B's eye (2, 2, 2), not A's.
    EXPECT_EQ(Body("B")->viewpoints[0].values[0], 2);
    EXPECT_EQ(host.scriptMessages, std::vector<std::string>{"0 0"});
}

TEST_F(SceneLoad, ViewpointRoundTripsAndLooksStraightDownWithTheUpFallback) {
    ASSERT_TRUE(Load(R"(
Set v = Application.AddObj( "VIEW" , "cam" )
v.SetViewpoint 3, -4, 2, 0.5, 0, 0.25
v.GetViewpoint ex, ey, ez, tx, ty, tz, ux, uy, uz
MsgBox Round(ex, 9) & " " & Round(ey, 9) & " " & Round(ez, 9) & " " & Round(tx, 9)
v.SetViewpoint 0, 0, 5, 0, 0, 0
v.GetViewpoint ex, ey, ez, tx, ty, tz, ux, uy, uz
MsgBox Round(ux, 9) & " " & Round(uy, 9) & " " & Round(uz, 9)
)"));
    // Round(…, 9) hides floating-point noise. In the second case the eye is straight above the
    // target, so the line of sight is vertical and the up read back is (0, 1, 0).
    EXPECT_EQ(host.scriptMessages, (std::vector<std::string>{"3 -4 2 0.5", "0 1 0"}));
}

TEST_F(SceneLoad, MissingFileShowsBothMessagesAndLeavesTheInitialScene) {
    EXPECT_FALSE(commands.LoadScene((dir / "nowhere.txt").string(), 0, 0));
    // Two messages: one for the missing file, then the generic load failure.
    ASSERT_EQ(host.messages.size(), 2u);
    EXPECT_EQ(host.messages[0], (dir / "nowhere.txt").string() + " は存在しません");
    EXPECT_EQ(host.messages[1], (dir / "nowhere.txt").string() + " の読み込みに失敗しました");
    ASSERT_EQ(document.scene.Count(), 1);
    EXPECT_EQ(document.scene.Body(0)->typeName, "GROUND");
    EXPECT_EQ(document.scene.Body(0)->displayName, "地面");
    ASSERT_EQ(document.views.size(), 1u);
    EXPECT_EQ(document.views[0]->displayName, "メイン");
}

// A folder, a device or a file far too large for a scene is named for what it is, and nothing of
// it is read.
TEST_F(SceneLoad, WhatIsNotASceneFileIsRefusedWithItsReason) {
    const std::string folder = dir.string();
    {
        // Seeking past 64 MiB and writing one byte gives a file of (64 << 20) + 2 bytes, just over
        // the limit, without writing the data itself.
        std::ofstream huge(dir / "huge.txt", std::ios::binary);
        huge.seekp((64 << 20) + 1);
        huge.put('\'');
    }
    const std::pair<std::string, std::string> cases[] = {
        {folder, folder + " はファイルではありません"},
        {"/dev/zero", "/dev/zero はファイルではありません"},
        {(dir / "huge.txt").string(),
         (dir / "huge.txt").string() + " は大きすぎます (シーンファイルは 64 MB まで)"},
    };
    for (const auto& [path, message] : cases) {
        // The messages are cleared for each case so that exactly two can be checked.
        host.messages.clear();
        EXPECT_FALSE(commands.LoadScene(path, 0, 0)) << path;
        ASSERT_EQ(host.messages.size(), 2u) << path;
        EXPECT_EQ(host.messages[0], message);
        EXPECT_EQ(host.messages[1], path + " の読み込みに失敗しました");
        // A refused path leaves the initial scene untouched.
        EXPECT_EQ(document.scene.Count(), 1) << "the initial scene";
    }
}

TEST_F(SceneLoad, ScriptErrorReportsTheLinesAroundItAndLeavesTheInitialScene) {
    host.answer = Answer::No;
    // "widht" on line index 2 (0-based) is the bad property; the error is at character position 2,
    // just after "a.".
    EXPECT_FALSE(
        Load("Set a = Application.AddObj( \"BOX\" , \"A\" )\n"
             "a.widthX = 1\n"
             "a.widht = 2\n"
             "a.widthY = 1\n"
             "a.widthZ = 1\n"
             "a.colorR = 1\n"));
    ASSERT_EQ(host.messages.size(), 2u);
    // The excerpt runs from two lines before the error to two after (indices 0 to 4); "a.colorR"
    // on index 5 falls outside it.
    EXPECT_EQ(host.messages[0],
              "スクリプト解釈時のエラー\n\nLineNumber=2\nCharacterPosition=2\n\n"
              "00000000 : Set a = Application.AddObj( \"BOX\" , \"A\" )\n"
              "00000001 : a.widthX = 1\n"
              "00000002 : a.widht = 2  <--------- Error\n"
              "00000003 : a.widthY = 1\n"
              "00000004 : a.widthZ = 1\n");
    // The host answers No, so the file is not opened, and the failure message comes after the
    // question.
    ASSERT_EQ(host.questions.size(), 1u);
    EXPECT_EQ(host.questions[0], (dir / "scene.txt").string() + " を\n編集のために開きますか?\n");
    EXPECT_EQ(host.messages[1], (dir / "scene.txt").string() + " の読み込みに失敗しました");
    // The error's own description goes to the host's log, not to a stream of its own.
    ASSERT_EQ(host.diagnostics.size(), 1u);
    // Only the prefix is checked; the rest of the line is the interpreter's own description.
    EXPECT_EQ(host.diagnostics[0].rfind("KORVAN3: script error ", 0), 0u) << host.diagnostics[0];
    ASSERT_EQ(document.scene.Count(), 1);
    EXPECT_EQ(document.scene.Body(0)->typeName, "GROUND");
}

TEST_F(SceneLoad, ErrorReportOnTheFirstAndLastLineListsOnlyExistingLines) {
    vbs::ScriptError first{13, "Type mismatch", 0, 4};
    std::vector<std::string> lines{"a", "b", "c", "d"};
    EXPECT_EQ(FormatScriptErrorReport(first, lines),
              "スクリプト解釈時のエラー\n\nLineNumber=0\nCharacterPosition=4\n\n"
              "00000000 : a  <--------- Error\n00000001 : b\n00000002 : c\n");
    vbs::ScriptError last{13, "Type mismatch", 3, 0};
    // An error on the last line (3) shows 1 to 3, with no lines past the end.
    EXPECT_EQ(FormatScriptErrorReport(last, lines),
              "スクリプト解釈時のエラー\n\nLineNumber=3\nCharacterPosition=0\n\n"
              "00000001 : b\n00000002 : c\n00000003 : d  <--------- Error\n");
}

TEST_F(SceneLoad, FileNameWithoutFolderLoadsFromTheCurrentDirectory) {
    Write("plain.txt", "Set a = Application.AddObj( \"BOX\" , \"here\" )\n");
    auto previous = std::filesystem::current_path();
    // The current directory is put back before the ASSERT, so a failed load cannot leave it
    // changed for later tests.
    std::filesystem::current_path(dir);
    bool loaded = commands.LoadScene("plain.txt", 0, 0);
    std::filesystem::current_path(previous);
    ASSERT_TRUE(loaded);
    EXPECT_NE(Body("here"), nullptr);
    // The folder is stored canonical with a trailing slash, so it can be joined directly with a
    // file name.
    EXPECT_EQ(document.sceneFolder, std::filesystem::canonical(dir).string() + "/");
    EXPECT_EQ(document.sceneFileName, "plain.txt");
}

TEST_F(SceneLoad, RelativeFileNamesResolveAgainstTheSceneFolderFromElsewhere) {
    Write("scenes/music/theme.ogg", "not really music");
    auto previous = std::filesystem::current_path();
    // The working directory is moved away from the scene, so only the scene folder can resolve
    // these names.
    std::filesystem::current_path(std::filesystem::temp_directory_path());
    bool loaded = Load(R"(
Set m = Application.AddObj( "MUSIC" , "" )
m.AddFile "music\theme.ogg"
m.AddFile "music\missing.ogg"
Set v = Application.AddObj( "VIEW" , "cam" )
v.SetPicture "pics\help.png" , "" , 1 , 0 , 0 , 1 , 1
)",
                       "scenes/scene.txt");
    std::filesystem::current_path(previous);
    ASSERT_TRUE(loaded);
    ASSERT_EQ(document.musics[0]->files.size(), 1u);
    // The folder is joined with "/" and the name as written, backslash kept; "missing.ogg" does
    // not exist and is not added.
    EXPECT_EQ(document.musics[0]->files[0], (dir / "scenes").string() + "/music\\theme.ogg");
    // With an empty display name, the music takes the stem of its first file.
    EXPECT_EQ(document.musics[0]->displayName, "theme");
    // The picture path is resolved the same way even though no such file was written.
    EXPECT_EQ(document.views[0]->picture.file, (dir / "scenes").string() + "/pics\\help.png");
}

TEST_F(SceneLoad, ReferenceBodyCarriesTheViewsNoBodyCarries) {
    ASSERT_TRUE(Load(R"(
Set g = Application.AddObj( "GROUND" , "G" )
g.RHO = -1
Set base = Application.AddObj( "BOX" , "base" )
base.RHO = -1
Set car = Application.AddObj( "BOX" , "car" )
Set v = Application.AddObj( "VIEW" , "free" )
Set w = Application.AddObj( "VIEW" , "riding" )
car.AddView w, 1,1,1, 0,0,0, 0,0,1
)"));
    // The free view 0 is carried by "base", not by G, although both have RHO = -1; "car" carries
    // the view mounted on it.
    EXPECT_EQ(Body("base")->mountedViews, std::vector<int>{0});
    EXPECT_EQ(Body("car")->mountedViews, std::vector<int>{1});
}

TEST_F(SceneLoad, JoinSettingsAreSharedOutOverTheGroupsPoints) {
    ASSERT_TRUE(Load(R"(
Set a = Application.AddObj( "BOX" , "A" )
Set b = Application.AddObj( "BOX" , "B" )
Application.Join2 a, 0.5,0,0, 0,0.2,0, b, -0.5,0,0, 0,0.2,0, -2
Application.Join1 a, 0,0,0.5, b, 0,0,-0.5
)"));
    CObj* a = Body("A");
    ASSERT_EQ(a->joins.size(), 3u);
    // Join2's -2 is shared over its two points, -2 / 2 = -1 each; the records carry kind codes 201
    // and 202.
    EXPECT_EQ(a->joins[0].strengthSetting, -1);
    EXPECT_EQ(a->joins[1].strengthSetting, -1);
    EXPECT_EQ(a->joins[0].kindCode, 201);
    EXPECT_EQ(a->joins[1].kindCode, 202);
    // The Join1 record, given no setting, also holds -1.
    EXPECT_EQ(a->joins[2].strengthSetting, -1);
    EXPECT_EQ(a->joins[0].partner, Body("B"));
}

TEST_F(SceneLoad, MergeHangsTheMergedModelOnTheLastGround) {
    ASSERT_TRUE(Load(R"(
Set g = Application.AddObj( "GROUND" , "G" )
g.RHO = -1
)"));
    std::string merged = Write("part.txt", R"(
Set g2 = Application.AddObj( "GROUND" , "G2" )
g2.RHO = -1
Set car = Application.AddObj( "BOX" , "car" )
car.SetPosition 0, 0, 1
car.AddCrash g2
Application.Join1 car, 0,0,-0.5, g2, 0,0,0.5
Set v = Application.AddObj( "VIEW" , "extra" )
)");
    const std::size_t views = document.views.size();
    ASSERT_TRUE(commands.MergeScene(merged));
    // G2 is dropped and G takes its place: the crash and join records of "car" now name G.
    ASSERT_EQ(document.scene.Count(), 2);
    CObj* g = Body("G");
    CObj* car = Body("car");
    ASSERT_NE(car, nullptr);
    EXPECT_EQ(Body("G2"), nullptr);
    EXPECT_EQ(car->interactions[0].other, g);
    ASSERT_EQ(car->joins.size(), 1u);
    EXPECT_EQ(car->joins[0].partner, g);
    ASSERT_EQ(g->joins.size(), 1u);
    EXPECT_EQ(g->joins[0].partner, car);
    // Each join record's partnerIndex points at the other's slot 0, so the pair stays mirrored.
    EXPECT_EQ(car->joins[0].partnerIndex, 0);
    EXPECT_EQ(g->joins[0].partnerIndex, 0);
    // "car" takes id 1 right after G, so ids stay dense.
    EXPECT_EQ(car->id, 1);
    // The merged file's VIEW is discarded; the view count is unchanged.
    EXPECT_EQ(document.views.size(), views);  // the merged file's views are not kept
}

TEST_F(SceneLoad, MergeWithoutGroundOrBodiesIsRefusedAndChangesNothing) {
    ASSERT_TRUE(Load("Set a = Application.AddObj( \"BOX\" , \"A\" )\n"));
    std::string merged = Write("part.txt", "Set b = Application.AddObj( \"BOX\" , \"B\" )\n");
    // A merge with no ground to hang on is refused with a single message.
    EXPECT_FALSE(commands.MergeScene(merged));
    EXPECT_EQ(document.scene.Count(), 1);
    EXPECT_EQ(host.messages.size(), 1u);
    std::string broken =
        Write("broken.txt", "Set b = Application.AddObj( \"BOX\" , \"B\" )\nb.nothing = 1\n");
    // A merge whose script fails also leaves the scene as it was.
    EXPECT_FALSE(commands.MergeScene(broken));
    EXPECT_EQ(document.scene.Count(), 1);
}

TEST_F(SceneLoad, KindMembersReachSpringsDifferentialsAndTheGround) {
    ASSERT_TRUE(Load(R"(
Set s = Application.AddObj( "SPRING" , "S" )
s.SetSpringObjByName "X", "Y", 1234, 5, 0.01
Set d = Application.AddObj( "DEF" , "D" )
d.SetDefObjByName "", "", 1, 2
Set g = Application.AddObj( "GROUND" , "G" )
g.SetHeightBmp "relief\missing.png"
)"));
    auto* spring = dynamic_cast<CObjSpring*>(Body("S"));
    ASSERT_NE(spring, nullptr);
    EXPECT_EQ(spring->springConstant, 1234);
    EXPECT_EQ(spring->springDamping, 5);
    // The fifth argument, 0.01, sets the first extension value.
    EXPECT_EQ(spring->extension.value[0], 0.01);
    auto* def = dynamic_cast<CObjDef*>(Body("D"));
    ASSERT_NE(def, nullptr);
    EXPECT_EQ(def->defSpring, 1);
    EXPECT_EQ(def->defDamping, 2);
    // A missing height image leaves a flat ground and the load goes on.
    EXPECT_NE(Body("G"), nullptr);  // a missing image leaves a flat ground and the load goes on
}

// Counts of two billion around and along once took 23 GB: a count that would let a body ask for
// more crash points than it holds is a script error where it is set, and the body keeps its count.
// (The counts here ask for little more than the most, so a fault would not take the machine.)
TEST_F(SceneLoad, CrashPointCountsABodyCannotHoldAreRefusedWhereTheyAreSet) {
    host.answer = Answer::No;
    // crashPointW = 6000 on a cylinder is refused at its own line (index 1), so the load fails.
    EXPECT_FALSE(Load("Set C = Application.AddObj( \"CYLINDER\" , \"C\" )\nC.crashPointW = 6000\n"));
    ASSERT_EQ(host.messages.size(), 2u);
    EXPECT_NE(host.messages[0].find("LineNumber=1\n"), std::string::npos) << host.messages[0];
    ASSERT_EQ(host.diagnostics.size(), 1u);
    // The diagnostic names the property and the limit of 100000.
    EXPECT_NE(host.diagnostics[0].find("'crashPointW' (a body holds at most 100000 crash points)"),
              std::string::npos)
        << host.diagnostics[0];

    // Going on after the error: the refused value is neither kept nor read back.
    host.messages.clear();
    ASSERT_TRUE(Load(R"(
On Error Resume Next
Set B = Application.AddObj( "BOX" , "B" )
B.crashPointX = 200
B.crashPointY = 1000
MsgBox Err.Number & " " & B.crashPointY
Err.Clear
B.crashPointZ = 3
Set C = Application.AddObj( "CYLINDER" , "C" )
C.crashPointW = 100
C.crashPointR = 1000
MsgBox Err.Number
)"));
    // crashPointY = 1000 with X = 200 fails with error 5 and reads back 0, since the refused value
    // is not stored. After Err.Clear, W = 100 with R = 1000 gives exactly 100000, which is
    // allowed, so the second MsgBox shows 0.
    EXPECT_EQ(host.scriptMessages, (std::vector<std::string>{"5 0", "0"}));
    auto* box = dynamic_cast<CObjBox*>(Body("B"));
    ASSERT_NE(box, nullptr);
    // Y keeps its count of 2; with Z = 3 that makes 200 × 2 × 3 = 1200 points.
    EXPECT_EQ(box->crashPointY, 2);
    EXPECT_EQ(box->crashPoints.size(), 1200u);          // 200 x 2 x 3, all on the surface
    // A count equal to the limit is accepted.
    EXPECT_EQ(Body("C")->crashPoints.size(), 100000u);  // the most a body holds
}

}  // namespace
}  // namespace korvan
