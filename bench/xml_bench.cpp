// Reading and writing a generated object document of about 5 MB: XmlReader against pugixml on
// the same file, and XmlWriter (building its tree and writing it) against writing the same text
// with fprintf. Throughputs are in the table; the ratios are printed after it. The build links
// pugixml into this program alone and says so with QUORVEL_HAVE_PUGIXML.
#include "bench/benchsupport.h"

#if QUORVEL_HAVE_PUGIXML
#include <pugixml.hpp>
#endif

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/allocator.h"
#include "foundation/autostring.h"
#include "object/stream.h"
#include "object/workmemory.h"
#include "object/xmlreader.h"
#include "object/xmlwriter.h"

namespace {

// What the document is made of, fed to either writer.
class Sink {
 public:
  virtual ~Sink() {}
  virtual void open(const char* name) = 0;
  virtual void attribute(const char* name, const char* value) = 0;
  virtual void close() = 0;
};

const int kUnits = 8550;  // about 5 MB

// The reader must read at least this share of pugixml's speed.
const double kReaderGoal = 0.8;

void property(Sink& sink, const char* name, const char* type,
              std::initializer_list<std::pair<const char*, const char*>> values) {
  sink.open(name);
  sink.attribute("type", type);
  sink.attribute("count", "0");
  sink.attribute("index", "0");
  for (const auto& value : values) sink.attribute(value.first, value.second);
  sink.close();
}

// A settings-like document: a list of units, each an object with its property tags.
void generate(Sink& sink) {
  char text[64];
  char other[64];
  sink.attribute("typeinfo", "Quorvel");
  sink.attribute("id", "1");
  sink.attribute("stable", "true");
  sink.open("Units");
  sink.attribute("type", "Object");
  sink.attribute("count", "0");
  sink.attribute("index", "0");
  sink.attribute("typeinfo", "ObjectList");
  sink.attribute("id", "2");
  std::snprintf(text, sizeof(text), "%d", kUnits);
  sink.attribute("list_count", text);
  sink.attribute("stable", "true");
  for (int i = 0; i < kUnits; ++i) {
    std::snprintf(text, sizeof(text), "element%d", i);
    sink.open(text);
    sink.attribute("typeinfo", "AnimationUnit");
    std::snprintf(text, sizeof(text), "%d", i + 3);
    sink.attribute("id", text);
    sink.attribute("stable", "false");
    std::snprintf(text, sizeof(text), "unit_%d", i);
    property(sink, "Name", "string", {{"value", text}});
    std::snprintf(text, sizeof(text), "%f", i * 0.5);
    std::snprintf(other, sizeof(other), "%f", -i * 0.25);
    property(sink, "Position", "vector", {{"x", text}, {"y", other}});
    property(sink, "Color", "color",
             {{"red", "255"}, {"green", "128"}, {"blue", "0"}, {"alpha", "255"}});
    std::snprintf(text, sizeof(text), "%f", 1.0 + i % 7);
    property(sink, "Speed", "f32", {{"value", text}});
    std::snprintf(text, sizeof(text), "%d", i % 60);
    property(sink, "Frame", "u32", {{"value", text}});
    property(sink, "Bounds", "rect",
             {{"left", "-16"}, {"top", "-16"}, {"right", "16"}, {"bottom", "16"}});
    property(sink, "Visible", "bool", {{"value", i % 3 ? "true" : "false"}});
    sink.close();
  }
  sink.close();
}

class TreeSink : public Sink {
 public:
  explicit TreeSink(XmlWriter& writer) : mWriter(writer) {}
  void open(const char* name) override { mWriter.openTag(name); }
  void attribute(const char* name, const char* value) override {
    mWriter.addAttribute(name, value);
  }
  void close() override { mWriter.closeTag(); }

 private:
  XmlWriter& mWriter;
};

// The same text straight to the file: a tag's ending is known when the next tag opens or
// it closes.
class PrintfSink : public Sink {
 public:
  PrintfSink(std::FILE* file, const char* root) : mpFile(file) {
    std::fprintf(mpFile, "<?xml version=\"1.0\"?>\n\n");
    open(root);
  }
  void open(const char* name) override {
    if (mPending) std::fprintf(mpFile, ">\n");
    for (size_t i = 0; i < mOpen.size(); ++i) std::fputc('\t', mpFile);
    std::fprintf(mpFile, "<%s ", name);
    mOpen.push_back(name);
    mPending = true;
  }
  void attribute(const char* name, const char* value) override {
    std::fprintf(mpFile, "%s=\"%s\" ", name, value);
  }
  void close() override {
    std::string name = mOpen.back();
    mOpen.pop_back();
    if (mPending) {
      std::fprintf(mpFile, "/>\n");
    } else {
      for (size_t i = 0; i < mOpen.size(); ++i) std::fputc('\t', mpFile);
      std::fprintf(mpFile, "</%s>\n", name.c_str());
    }
    mPending = false;
  }

 private:
  std::FILE* mpFile;
  std::vector<std::string> mOpen;
  bool mPending = false;
};

std::string gFolder;
std::string gDocument;  // the file every reader reads
size_t gSize = 0;

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void setUp() {
  AutoString::setAllocator(new GPAllocator(2u << 20, "String", nullptr, 32, true));
  // The tree of the 5 MB document takes a little over 32 MB of work memory.
  WorkMemory::setAllocator(new GPAllocator(64u << 20, "Temp", nullptr, 32, true));
  std::random_device random;
  gFolder =
      (std::filesystem::temp_directory_path() / ("quorvel_xml_bench_" + std::to_string(random())))
          .string();
  std::filesystem::create_directories(gFolder);
  gDocument = gFolder + "/document.xml";
  XmlWriter writer("Quorvel");
  TreeSink sink(writer);
  generate(sink);
  TextFileStream stream(gDocument.c_str(), 1);
  writer.write(&stream);
  gSize = readFile(gDocument).size();
  // Both writers give the same text.
  const std::string printed = gFolder + "/printed.xml";
  std::FILE* file = std::fopen(printed.c_str(), "w");
  PrintfSink printer(file, "Quorvel");
  generate(printer);
  printer.close();
  std::fclose(file);
  if (readFile(printed) != readFile(gDocument)) {
    std::fprintf(stderr, "The fprintf text differs from the XmlWriter's.\n");
    std::abort();
  }
  // The reader measured gives the whole tree: the last unit is there.
  TextFileStream input(gDocument.c_str(), 0);
  XmlReader reader;
  char lastId[32];
  std::snprintf(lastId, sizeof(lastId), "%d", kUnits + 2);
  if (!reader.parse(&input) || !reader.openTag("Quorvel") || !reader.openTag("Units") ||
      reader.findTag("id", lastId) != ("element" + std::to_string(kUnits - 1)).c_str()) {
    std::fprintf(stderr, "The XmlReader did not read the whole document.\n");
    std::abort();
  }
}

void BM_Read_XmlReader(benchmark::State& state) {
  for (auto _ : state) {
    TextFileStream stream(gDocument.c_str(), 0);
    XmlReader reader;
    reader.parse(&stream);
    benchmark::DoNotOptimize(reader.getFirstTag());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * gSize));
}

#if QUORVEL_HAVE_PUGIXML
void BM_Read_pugixml(benchmark::State& state) {
  for (auto _ : state) {
    pugi::xml_document document;
    pugi::xml_parse_result result = document.load_file(gDocument.c_str());
    benchmark::DoNotOptimize(result);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * gSize));
}
BENCHMARK(BM_Read_pugixml)->Unit(benchmark::kMillisecond);
#endif

void BM_Write_XmlWriter(benchmark::State& state) {
  const std::string path = gFolder + "/written.xml";
  for (auto _ : state) {
    XmlWriter writer("Quorvel");
    TreeSink sink(writer);
    generate(sink);
    TextFileStream stream(path.c_str(), 1);
    benchmark::DoNotOptimize(writer.write(&stream));
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * gSize));
}

void BM_Write_fprintf(benchmark::State& state) {
  const std::string path = gFolder + "/printed.xml";
  for (auto _ : state) {
    std::FILE* file = std::fopen(path.c_str(), "w");
    PrintfSink printer(file, "Quorvel");
    generate(printer);
    printer.close();
    std::fclose(file);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * gSize));
}

BENCHMARK(BM_Read_XmlReader)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Write_XmlWriter)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Write_fprintf)->Unit(benchmark::kMillisecond);

// Our rate over the peer's, with both rates and the goal when there is one (0: none), or why
// there is no ratio.
void printRatio(const bench::Runs& runs, const char* name, const char* run, const char* peerName,
                const char* peer, double goal) {
  const bench::sRun* ours = runs.find(run);
  const bench::sRun* theirs = runs.find(peer);
  const double ourRate = ours ? ours->counter("bytes_per_second") : 0;
  const double theirRate = theirs ? theirs->counter("bytes_per_second") : 0;
  if (ours == nullptr || theirRate <= 0) {
    std::printf("%s against %s: no ratio (%s did not run)\n", name, peerName, peerName);
    return;
  }
  const double ratio = ourRate / theirRate;
  std::printf("%s %.1f MB/s, %s %.1f MB/s: ratio %.2f (above 1 is faster)", name, ourRate / 1e6,
              peerName, theirRate / 1e6, ratio);
  if (goal > 0) std::printf("; goal >= %.2f: %s", goal, ratio >= goal ? "met" : "NOT met");
  std::printf("\n");
}

void printRatios(const bench::Runs& runs) {
  std::printf("\nDocument of %.2f MB.\n", gSize / 1e6);
  printRatio(runs, "XmlReader", "BM_Read_XmlReader", "pugixml", "BM_Read_pugixml", kReaderGoal);
  printRatio(runs, "XmlWriter", "BM_Write_XmlWriter", "fprintf", "BM_Write_fprintf", 0);
}

}  // namespace

int main(int argc, char** argv) {
  if (!bench::initialize(&argc, argv)) return 1;
  setUp();
  bench::runBenchmarks(printRatios);
  benchmark::Shutdown();
  std::error_code ignored;
  std::filesystem::remove_all(gFolder, ignored);
  return 0;
}
