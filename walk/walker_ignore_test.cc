/*
 * Checks the walk's ignore handling against git itself: a case is built on disk as directories,
 * repositories and ignore files, git check-ignore is asked which directories are ignored, and the
 * walk's paths and ignored count have to agree. build comes first, since both the expected list
 * and the walk read the tree from disk. Git and the walk get the same home and config directories,
 * so both see the same global excludes. Two further tests cover linked worktrees and ignore files
 * that are not regular files.
 */
#include "walk/walker_ignore.h"

#include <dirent.h>
#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "index/line_rules.h"
#include "tests/scratch_dir.h"
#include "walk/git_config.h"
#include "walk/walk.h"

namespace {

typedef std::vector<std::string> Strings;

// A fixture: HOME is home/, XDG_CONFIG_HOME config/, the tree is w/.
struct Case {
  const char* what;
  Strings dirs;                                            // below w/, parents made too
  Strings repos;                                           // below w/: git init runs there
  std::vector<std::pair<std::string, std::string>> files;  // below the fixture: path, bytes
  std::string root;                                        // below w/: where the walk starts
};

// home/ and config/ lie beside w/, not in it, so they never turn up among the walked paths.
struct Fixture {
  ScratchDir scratch{"ignore"};
  std::string at(const std::string& rel) const { return scratch.path + "/" + rel; }
  std::string home() const { return at("home"); }
  std::string config() const { return at("config"); }
};

void make_dirs(const std::string& path) {
  // Makes each prefix that ends before a slash, then the whole path: "/a/b" gives "/a", then
  // "/a/b". Starting at 1 skips the empty prefix before a leading slash. A failing mkdir is passed
  // over, as a prefix may exist already.
  for (size_t i = 1; i <= path.size(); i++)
    if (i == path.size() || path[i] == '/') mkdir(path.substr(0, i).c_str(), 0755);
}

// git with nothing of this machine's configuration: the fixture's home,
// no system file.
std::string git_command(const Fixture& f, const std::string& dir, const std::string& args) {
  const char* path = getenv("PATH");
  // env -i drops inherited variables such as GIT_DIR, which could point git at another repository;
  // PATH is passed on so that git is found. The quotes keep spaces in paths whole, so the paths
  // must hold no single quote themselves.
  return "cd '" + dir + "' && env -i PATH='" + (path ? path : "/usr/bin:/bin") + "' HOME='" + f.home() +
         "' XDG_CONFIG_HOME='" + f.config() + "' GIT_CONFIG_NOSYSTEM=1 git " + args;
}

// Appends by byte count, so the NULs in git's -z output survive. A command that can't be started
// gives an empty string.
std::string run_output(const std::string& command) {
  std::string out;
  FILE* p = popen(command.c_str(), "r");
  if (!p) return out;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  pclose(p);
  return out;
}

void build(const Fixture& f, const Case& c) {
  make_dirs(f.home());
  make_dirs(f.config());
  make_dirs(f.at("w"));
  for (const std::string& d : c.dirs) make_dirs(f.at("w/" + d));
  // Repositories come before files, because a case may write .git/info/exclude into one that git
  // init has set up. An empty name makes w/ itself the repository.
  for (const std::string& r : c.repos) {
    make_dirs(f.at("w/" + r));
    EXPECT_EQ(0, system(git_command(f, f.at("w/" + r), "init -q . 2>/dev/null").c_str())) << r;
  }
  for (const auto& file : c.files) {
    // Each path in files needs a slash: "home/.gitconfig" makes "home", but a bare name would be
    // made a directory as a whole.
    make_dirs(f.at(file.first.substr(0, file.first.rfind('/'))));
    // Bytes that start with "-> " ask for a symlink to the rest: "-> ../shared" at w/q/.gitignore
    // leads to w/shared, as a relative target starts from the link's own folder.
    if (file.second.compare(0, 3, "-> ") == 0) {
      EXPECT_EQ(0, symlink(file.second.substr(3).c_str(), f.at(file.first).c_str()));
    } else {
      put_file(f.at(file.first), file.second, 0644);
    }
  }
}

// Every directory below `dir` (relative to `base`), those inside .git aside.
void list_dirs(const std::string& base, const std::string& rel, Strings* out) {
  for (const std::string& name : names_in(base + "/" + rel)) {
    std::string child = rel.empty() ? name : rel + "/" + name;
    struct stat st;
    // lstat does not follow links, so a symlink to a directory is left out and the recursion can't
    // run in a circle.
    if (name == ".git" || lstat((base + "/" + child).c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) continue;
    out->push_back(child);
    list_dirs(base, child, out);
  }
}

// A name without a slash gives "", which stands for w/ itself. The parent of "" is "" again, so a
// loop that climbs has to stop there.
std::string parent_of(const std::string& rel) {
  size_t slash = rel.rfind('/');
  return slash == std::string::npos ? "" : rel.substr(0, slash);
}

bool holds_git(const Fixture& f, const std::string& rel) {
  struct stat st;
  return lstat(f.at("w/" + (rel.empty() ? "" : rel + "/") + ".git").c_str(), &st) == 0;
}

// What git says: each directory below the root that git check-ignore
// calls ignored, asked of the nearest work tree above it, and everything
// below one; the walk should list the rest. `tops` gets how many are left
// out where nothing above them is.
Strings expected_by_git(const Fixture& f, const Case& c, size_t* tops) {
  Strings all;
  list_dirs(f.at("w"), c.root, &all);
  std::map<std::string, Strings> asked;  // work tree -> paths in it
  for (const std::string& d : all) {
    // The search starts at the parent, so a nested work tree's own folder is judged by the tree
    // around it: "p/inner" is asked in "p", while "p/inner/lib" is asked in "p/inner" as "lib".
    std::string top = parent_of(d);
    while (!top.empty() && !holds_git(f, top)) top = parent_of(top);
    // With no work tree above it, git isn't asked about the directory, and it stays among the kept
    // ones.
    if (!holds_git(f, top)) continue;
    asked[top].push_back(top.empty() ? d : d.substr(top.size() + 1));
  }
  std::set<std::string> ignored;
  for (const auto& tree : asked) {
    std::string list;
    // With -z git reads and writes names ended by NUL and without quoting, so names like "trail "
    // and "#hash" come through unchanged.
    for (const std::string& p : tree.second) list += p + '\0';
    std::string list_file = f.at("asked");
    put_file(list_file, list);
    std::string dir = f.at("w/" + tree.first);
    std::string out =
        run_output(git_command(f, dir, "check-ignore --no-index -z --stdin < '" + list_file + "' 2>/dev/null"));
    for (size_t i = 0; i < out.size();) {
      size_t end = out.find('\0', i);
      if (end == std::string::npos) break;
      // Git answers with paths relative to the tree it ran in; the tree's prefix is put back so
      // that they compare with those in all.
      ignored.insert(tree.first.empty() ? out.substr(i, end - i) : tree.first + "/" + out.substr(i, end - i));
      i = end + 1;
    }
  }
  Strings kept = {c.root};
  *tops = 0;
  for (const std::string& d : all) {
    bool out_above = false;
    // Climbs from the parent up to, but not including, the root. With root "p/sub", the directory
    // "p/sub/deep/gen" has only "p/sub/deep" checked; the root itself is never judged.
    for (std::string a = parent_of(d); a.size() > c.root.size(); a = parent_of(a)) out_above |= ignored.count(a) > 0;
    // What lies below an ignored directory is not counted, since the walk never gets to queue it:
    // "p/src/node_modules" adds one to tops, "p/src/node_modules/x" adds nothing.
    if (out_above) continue;
    if (ignored.count(d)) {
      ++*tops;
    } else {
      kept.push_back(d);
    }
  }
  std::sort(kept.begin(), kept.end());
  return kept;
}

struct Walked {
  Strings paths;  // relative to w/, those inside .git aside
  WalkCounts counts;
};

Walked walk_with_rules(const Fixture& f, const Case& c, int git_ignore) {
  std::string root = f.at("w" + (c.root.empty() ? "" : "/" + c.root));
  std::string global = git_global_excludes(f.home().c_str(), f.config().c_str());
  // The options hold plain pointers into root and global, so both strings have to outlive
  // walk_run.
  const char* roots[] = {root.c_str()};
  WalkOptions o = {};
  o.roots = roots;
  o.root_count = 1;
  o.hidden = 1;
  o.git_ignore = git_ignore;
  o.git_excludes = global.c_str();
  o.mountinfo = "/nonexistent-vorlix/mountinfo";
  WalkResult r;
  EXPECT_EQ(1, walk_run(&o, &r));
  Walked w;
  w.counts = r.counts;
  std::string base = f.at("w");
  for (const Line& l : r.found_lines()) {
    // One byte longer than the line and filled with NULs; reading it back through c_str() cuts the
    // path at its first NUL.
    std::string path(l.len + 1, '\0');
    index_path_for_line(path.data(), l.text, l.len);
    std::string p = path.c_str();
    // Makes the path relative to w/: the base itself becomes "", and the +1 skips the slash after
    // it.
    p = p == base ? "" : p.substr(base.size() + 1);
    // Slashes at both ends make the search match a whole name: "p/.git" and "p/.git/info" are left
    // out, while "p/sub/.gitignore" stays.
    std::string wrapped = "/" + p + "/";
    if (wrapped.find("/.git/") == std::string::npos) w.paths.push_back(p);
  }
  std::sort(w.paths.begin(), w.paths.end());
  return w;
}

TEST(WalkerIgnore, TheWalkLeavesOutWhatGitCheckIgnoreCallsIgnored) {
  const Case cases[] = {
      {"names, anchors, wildcards and **",
       {"p/src/node_modules/x",
        "p/node_modules/y",
        "p/build",
        "p/src/build/deep",
        "p/dist",
        "p/src/dist",
        "p/docs/tmp",
        "p/a/docs/tmp",
        "p/x/y/logs",
        "p/logs",
        "p/a/z",
        "p/a/b/c/z",
        "p/b/a/z",
        "p/out/inner",
        "p/app.cache",
        "p/src/lib.cache",
        "p/q1",
        "p/qq1",
        "p/3n",
        "p/an",
        "p/bx",
        "p/dx",
        "p/ay",
        "p/by",
        "p/src/deep/er/gen",
        "p/src/gen",
        "p/abc/def",
        "p/top/x"},
       {"p"},
       {{"w/p/.gitignore",
         "node_modules/\nbuild\n*.cache\n/dist\ndocs/tmp\n**/logs\na/**/z\nout/**\n?1\n[[:digit:]]n\n[abc]x\n"
         "[!a]y\nsrc/**/gen\nab**\n/top/\n"}},
       ""},
      {"negation, later lines winning, a path under an excluded folder staying out",
       {"p/gen-a", "p/gen-keep", "p/again", "p/vendor/keep", "p/vendor/other", "p/third/keep/deeper", "p/third/other"},
       {"p"},
       {{"w/p/.gitignore", "gen-*\n!gen-keep\n!again\nagain\nvendor/\n!vendor/keep\nthird/*\n!third/keep\n"}},
       ""},
      {"escapes, spaces, comments, CR LF and a byte order mark",
       {"p/#hash", "p/!bang", "p/trail ", "p/spaced", "p/spaced  ", "p/ lead", "p/star*", "p/starx", "p/comment"},
       {"p"},
       {{"w/p/.gitignore",
         "\xef\xbb\xbf\\#hash\r\n\\!bang\r\ntrail\\ \r\nspaced   \r\n lead\r\nstar\\*\r\n"
         "# comment\r\n\r\n"}},
       ""},
      {"a deeper .gitignore before the ones above, then info/exclude, then the global excludes",
       {"p/cache", "p/sub/cache", "p/sub/local", "p/sub/x/local", "p/tmp", "p/sub/tmp", "p/ex", "p/globalonly",
        "p/sub/globalonly", "p/kept", "p/deep", "p/sub/a/deep", "p/sub/deep", "p/sub/in/x/y", "p/in/x"},
       {"p"},
       {{"w/p/.gitignore", "cache\ntmp\n!kept\n"},
        {"w/p/sub/.gitignore", "!cache\n/local\n**/deep\nin/*/y\n"},
        {"w/p/.git/info/exclude", "ex\n"},
        {"home/.gitconfig", "[user]\n\tname = x\n[core]\n\texcludesFile = ~/my-ignore\n"},
        {"home/my-ignore", "!ex\nglobalonly\n!tmp\nkept\n"}},
       ""},
      {"the default global excludes; a subsection is another section",
       {"p/fromxdg", "p/nope"},
       {"p"},
       {{"config/git/ignore", "fromxdg\n"},
        {"home/.gitconfig", "[core \"x\"]\n\texcludesfile = ~/nope-file\n"},
        {"home/nope-file", "nope\n"}},
       ""},
      {"~/.gitconfig winning over the XDG config",
       {"p/xdg", "p/home"},
       {"p"},
       {{"config/git/config", "[core]\nexcludesfile = ~/xdg-file\n"},
        {"home/.gitconfig", "[core] excludesfile = \"~/home-file\" ; a comment\n"},
        {"home/xdg-file", "xdg\n"},
        {"home/home-file", "home\n"}},
       ""},
      {"a relative core.excludesFile is read from each tree's top",
       {"p/fromrel", "p/sub/fromrel", "p/notthis", "p/sub/notthis", "p/inner/fromrel", "p/inner/other"},
       {"p", "p/inner"},
       {{"home/.gitconfig", "[core]\nexcludesfile = rel-ignore\n"},
        {"w/p/rel-ignore", "fromrel\n"},
        {"w/p/sub/rel-ignore", "notthis\n"},
        {"w/p/inner/rel-ignore", "other\n"}},
       ""},
      {"a nested work tree starts with its own rules",
       {"p/lib", "p/inner/lib", "p/inner/src", "p/skipped/src"},
       {"p", "p/inner", "p/skipped"},
       {{"w/p/.gitignore", "lib\nskipped\n"}, {"w/p/inner/.gitignore", "src\n"}},
       ""},
      {"a walk that starts below the top applies the rules from the top down",
       {"p/sub/gen", "p/sub/deep/gen", "p/sub/obj.o", "p/sub/keep/local", "p/sub/keep/x"},
       {"p"},
       {{"w/p/.gitignore", "/sub/gen\n*.o\n"}, {"w/p/sub/keep/.gitignore", "local\n"}},
       "p/sub"},
      {"outside a work tree a .gitignore is nothing; a symlinked one is not read",
       {"p/build", "q/build", "q/fromexclude"},
       {"q"},
       {{"w/p/.gitignore", "build\n"},
        {"w/shared", "build\n"},
        {"w/q/.gitignore", "-> ../shared"},
        {"w/q/.git/info/exclude", "fromexclude\n"}},
       ""},
      {"the whole walk inside a tree whose top is the root",
       {"node_modules/a", "src/node_modules/b", "src/keep"},
       {""},
       {{"w/.gitignore", "node_modules\n"}},
       ""},
  };
  for (const Case& c : cases) {
    // A new fixture for each case, so one case's global excludes can't reach the next.
    Fixture f;
    build(f, c);
    size_t tops = 0;
    Strings want = expected_by_git(f, c, &tops);
    Walked w = walk_with_rules(f, c, 1);
    EXPECT_EQ(want, w.paths) << c.what;
    EXPECT_EQ(tops, w.counts.ignored) << c.what << ": counted where the rules leave a folder out";
    // Keeps a case from passing emptily: if git failed to run, its output would be empty and a
    // walk that ignored nothing would match it.
    EXPECT_GT(tops, 0u) << c.what << ": git ignores something here";
    // Without the rules every directory is there.
    Strings all = {c.root};
    list_dirs(f.at("w"), c.root, &all);
    std::sort(all.begin(), all.end());
    Walked plain = walk_with_rules(f, c, 0);
    EXPECT_EQ(all, plain.paths) << c.what;
    EXPECT_EQ(0u, plain.counts.ignored) << c.what;
  }
}

// A linked worktree's .git is a file naming its git directory, and the
// info/exclude it reads is the main tree's.
TEST(WalkerIgnore, ALinkedWorktreeReadsTheExcludeItSharesWithTheMainTree) {
  Fixture f;
  // The root is "", so one walk covers both p and the linked tree beside it.
  Case c = {"", {"p/fromexclude", "p/fromignore"}, {"p"}, {{"w/p/.git/info/exclude", "fromexclude\n"}}, ""};
  build(f, c);
  std::string commit = "-c user.name=n -c user.email=e@x commit -q --allow-empty -m x";
  // Gives worktree add a commit to check out. The identity goes on the command line because the
  // fixture's home holds no git configuration.
  ASSERT_EQ(0, system(git_command(f, f.at("w/p"), commit).c_str()));
  ASSERT_EQ(0, system(git_command(f, f.at("w/p"), "worktree add -q ../linked 2>/dev/null").c_str()));
  make_dirs(f.at("w/linked/fromexclude"));
  make_dirs(f.at("w/linked/fromignore"));
  put_file(f.at("w/linked/.gitignore"), "fromignore\n");
  size_t tops = 0;
  Strings want = expected_by_git(f, c, &tops);
  // Three directories are missing here: fromexclude in both trees, through the shared exclude, and
  // linked/fromignore, through that tree's own .gitignore. p/fromignore stays, as p has no such
  // file.
  EXPECT_EQ(Strings({"", "linked", "p", "p/fromignore"}), want) << "git's own verdict";
  Walked w = walk_with_rules(f, c, 1);
  EXPECT_EQ(want, w.paths);
  EXPECT_EQ(tops, w.counts.ignored);
}

// Ignore files lie where anyone may write: one that is a FIFO (opening it
// would wait for a writer), a device or a folder is passed over.
TEST(WalkerIgnore, AFifoDeviceOrFolderInPlaceOfAnIgnoreFileIsPassedOver) {
  Fixture f;
  Case c = {"", {"p/build", "p/sub/build", "p/dev/build"}, {"p"}, {}, ""};
  build(f, c);
  ASSERT_EQ(0, mkfifo(f.at("w/p/.gitignore").c_str(), 0644));
  // mkfifo fails on a name that exists, so the exclude file git init put there has to go first.
  ASSERT_EQ(0, unlink(f.at("w/p/.git/info/exclude").c_str()));
  ASSERT_EQ(0, mkfifo(f.at("w/p/.git/info/exclude").c_str(), 0644));
  make_dirs(f.at("w/p/sub/.gitignore"));
  ASSERT_EQ(0, symlink("/dev/zero", f.at("w/p/dev/.gitignore").c_str()));
  // Points the global excludes at the same FIFO, so that way of reading rules is tried as well.
  put_file(f.at("home/.gitconfig"), "[core]\n\texcludesFile = " + f.at("w/p/.gitignore") + "\n");
  Walked w = walk_with_rules(f, c, 1);
  // With no rules to be had, the build folders all stay, and the folder named .gitignore is listed
  // like any other.
  EXPECT_EQ(Strings({"", "p", "p/build", "p/dev", "p/dev/build", "p/sub", "p/sub/.gitignore", "p/sub/build"}), w.paths);
}

}  // namespace
