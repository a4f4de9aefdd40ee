/*
 * Fills one frame from eight job threads and checks what comes out. The test pops one context per
 * thread, hands each to the job system as that thread's data, runs the recording jobs, and pushes
 * the contexts back before postprocess closes the frame. It then walks the sorted list, replays it
 * and looks at the counts and the texture list.
 */
#include "engine/rendersystem.h"

#include <gtest/gtest.h>

#include "engine/drawcontext.h"
#include "engine/jobsystem.h"
#include "engine/renderobject.h"
#include "tests/support/rendertesting.h"

namespace {

using testing_render::RenderFixture;

const unsigned int kThreads = 8;
const unsigned int kRecordsPerJob = 1500;  // more than one block of entries and one chunk

class RenderSystemThreadsTest : public RenderFixture {
 protected:
  void SetUp() override {
    RenderFixture::SetUp();
    JobSystem::create(65536, kThreads);
  }
  // The base teardown can still build and close a frame, so the job system is destroyed after it.
  void TearDown() override {
    RenderFixture::TearDown();
    JobSystem::getInstance()->destroy();
  }

 public:
  // One job per thread: records into that thread's context, every record under its own level,
  // with one texture that every thread selects.
  void record(void* data, void* threadData) {
    DrawContext* context = static_cast<DrawContext*>(threadData);
    const unsigned int job = static_cast<unsigned int>(reinterpret_cast<std::uintptr_t>(data));
    context->setVertexDecl(DrawContext::eVertexDeclTextured);
    context->setTexture(mpTexture);
    for (unsigned int i = 0; i < kRecordsPerJob; ++i) {
      // Many records share a key (job and level); the first vertex says which record it was.
      context->setDrawLevel(i % 3, job);
      DrawContext::sTexturedVertex* v = static_cast<DrawContext::sTexturedVertex*>(
          context->allocateVertices(DrawContext::ePrimitiveQuads, 4));
      // x carries the record index i, which firstX reads back later; y is 0 for the first two
      // vertices and 1 for the last two.
      for (int k = 0; k < 4; ++k)
        v[k] = {sFixed(static_cast<int>(i), 16), sFixed(k >> 1, 16), sColor::White, 0, 0};
    }
  }

  static float firstX(const RenderSystem::sCommand* command) {
    const RenderSystem::sDrawCommand* draw =
        static_cast<const RenderSystem::sDrawCommand*>(command);
    return static_cast<const RenderSystem::sGLTexturedVertex*>(draw->vertices)[0].x;
  }

  Texture* mpTexture = nullptr;
};

TEST_F(RenderSystemThreadsTest, ContextsOnJobThreadsRecordAndTheFrameSortsInParallel) {
  JobSystem* jobs = JobSystem::getInstance();
  mpTexture = new Texture(1, 1, false, nullptr);
  DrawContext* contexts[kThreads];
  for (unsigned int i = 0; i < kThreads; ++i) {
    contexts[i] = mpRender->popContext();
    jobs->setThreadUniqueData(i, contexts[i]);
  }
  for (unsigned int job = 0; job < kThreads; ++job)
    jobs->addJob(new JobSystem::ThreadUniqueJob<RenderSystemThreadsTest>(
        this, &RenderSystemThreadsTest::record,
        reinterpret_cast<void*>(static_cast<std::uintptr_t>(job))));
  jobs->executeJob();
  for (DrawContext* context : contexts) mpRender->pushContext(context);
  // The test gives up its reference while the recorded commands still name the texture; the empty
  // texture list after executeCommand shows that the frame let go of it too.
  mpTexture->release();
  mpRender->postprocess();

  const unsigned int records = kThreads * kRecordsPerJob;
  // 8 jobs of 1500 records make 12000 draws, and the end command makes 12001.
  ASSERT_EQ(mpRender->getCommandNum(), records + 1);
  RenderSystem::sCommand** sorted = mpRender->getSortedCommand();
  for (unsigned int i = 1; i < records; ++i) {
    ASSERT_LE(sorted[i - 1]->key, sorted[i]->key) << i;
    // Equal keys keep the order their context recorded them in.
    if (sorted[i - 1]->key == sorted[i]->key) {
      // Within a job, records 0, 3, 6 and so on share a key. Their x values must rise strictly, so
      // a swapped pair or a repeated record fails.
      ASSERT_LT(firstX(sorted[i - 1]), firstX(sorted[i])) << i;
    }
  }
  EXPECT_EQ(sorted[records]->type, static_cast<u32>(RenderSystem::eCommandEnd));

  mpRender->executeCommand();
  EXPECT_EQ(mpRender->getDrawCommandNum(), records);
  EXPECT_TRUE(mpRender->getTextureList().empty());
}

}  // namespace
