// koba-mesh: the shelter's meshes, made around the numbers of the shelter
// module itself.
//
//   koba-mesh build ROOT OUTDIR   the meshes into OUTDIR/tarn/ (ROOT: a
//                                 stand-in root with the shelter's module
//                                 and the crew add-on)
//   koba-mesh names ROOT          the meshes the shelter loads, one a line
//   koba-mesh render ROOT MESHDIR STATE OUT.png [covers|wreck|front]
//                                 a picture of the shelter's mesh in MESHDIR
//                                 at the inflation's STATE (0 folded, 1
//                                 unfolded), with its covers, the wreck, or
//                                 its front wall close up
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "tools/mesh/Mesh.h"
#include "tools/mesh/MeshRender.h"
#include "tools/mesh/ShelterFacts.h"
#include "tools/mesh/ShelterMeshes.h"

namespace fs = std::filesystem;

namespace {

int Usage() {
    fprintf(stderr,
            "usage: koba-mesh build ROOT OUTDIR\n"
            "       koba-mesh names ROOT\n"
            "       koba-mesh render ROOT MESHDIR STATE OUT.png [covers|wreck|front]\n");
    return 2;
}

// Written whole into a new file, then renamed over the old one.
bool WriteFile(const fs::path &path, const std::string &text) {
    std::error_code ec;
    fs::create_directories(path.parent_path(), ec);
    fs::path tmp = path;
    tmp += ".new";
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        out << text;
        if (!out.flush()) return false;
    }
    fs::rename(tmp, path, ec);
    return !ec;
}

bool ReadFile(const fs::path &path, std::string *text) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    text->assign((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return true;
}

bool LoadMesh(const fs::path &path, mesh::Mesh *m) {
    std::string text, error;
    if (!ReadFile(path, &text)) {
        fprintf(stderr, "koba-mesh: cannot read %s\n", path.string().c_str());
        return false;
    }
    if (!mesh::ReadMesh(text, m, &error)) {
        fprintf(stderr, "koba-mesh: %s: %s\n", path.string().c_str(), error.c_str());
        return false;
    }
    return true;
}

int Build(const fs::path &outDir, const mesh::ShelterFacts &facts) {
    std::vector<mesh::ShelterMesh> meshes;
    std::string error;
    if (!mesh::BuildShelterMeshes(facts, mesh::ShelterShape(), &meshes, &error)) {
        fprintf(stderr, "koba-mesh: %s\n", error.c_str());
        return 1;
    }
    for (const mesh::ShelterMesh &m : meshes)
        if (!WriteFile(outDir / m.file, mesh::WriteMesh(m.mesh))) {
            fprintf(stderr, "koba-mesh: cannot write %s\n", (outDir / m.file).string().c_str());
            return 1;
        }
    return 0;
}

int Render(const fs::path &meshDir, const std::string &stateText, const fs::path &out, const std::string &extra,
           const mesh::ShelterFacts &facts) {
    char *end = nullptr;
    double state = strtod(stateText.c_str(), &end);
    if (!end || *end || !(state >= 0 && state <= 1) || (extra != "" && extra != "covers" && extra != "wreck" && extra != "front"))
        return Usage();
    mesh::Mesh shelter, left, right;
    if (!LoadMesh(meshDir / mesh::MeshFile(extra == "wreck" ? facts.burntMesh : facts.shelterMesh), &shelter))
        return 1;
    std::vector<const mesh::Mesh *> shown;
    mesh::Mesh posed = extra == "wreck" ? shelter : mesh::AtState(facts, shelter, state);
    shown.push_back(&posed);
    if (extra == "covers") {
        if (!LoadMesh(meshDir / "tarn/koba_cover_left.msh", &left) ||
            !LoadMesh(meshDir / "tarn/koba_cover_right.msh", &right))
            return 1;
        shown.push_back(&left);
        shown.push_back(&right);
    }
    mesh::View view;
    if (extra == "front") {
        // Before the front wall, a little to the right and above the port.
        view.eye = facts.dockPos + mesh::Vec3{1.3, 1.0, 3.3};
        view.target = facts.dockPos;
        view.fov = 0.75;
    }
    if (!mesh::RenderPng(shown, view, out.string())) {
        fprintf(stderr, "koba-mesh: cannot write %s\n", out.string().c_str());
        return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char **argv) {
    std::string mode = argc > 1 ? argv[1] : "";
    if (!((mode == "build" && argc == 4) || (mode == "names" && argc == 3) ||
          (mode == "render" && (argc == 6 || argc == 7))))
        return Usage();
    // Paths made whole first: reading the facts changes into the root.
    fs::path root = fs::absolute(argv[2]), dir = argc > 3 ? fs::absolute(argv[3]) : fs::path();
    fs::path out = mode == "render" ? fs::absolute(argv[5]) : fs::path();
    mesh::ShelterFacts facts;
    std::string error;
    if (!mesh::ReadShelterFacts(root.string(), "KOBA", &facts, &error)) {
        fprintf(stderr, "koba-mesh: %s\n", error.c_str());
        return 1;
    }
    if (mode == "build") return Build(dir, facts);
    if (mode == "names") {
        printf("%s\n%s\n", facts.shelterMesh.c_str(), facts.burntMesh.c_str());
        return 0;
    }
    return Render(dir, argv[4], out, argc == 7 ? argv[6] : "", facts);
}
