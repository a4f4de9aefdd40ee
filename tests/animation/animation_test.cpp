/*
 * Exercises cells, collision primitives and the particle generator through what a caller can
 * observe: registered types, published properties and controls, and the state of particle slots.
 * In the generator tests settings come first, then generate() or update() fills slots, and
 * getParticle() shows the outcome. That call gives a reference to a slot, so a held reference sees
 * later updates and, once the slot is reused, another particle. Changing the capacity or the seed
 * empties the slots, so such a call has to come before the births a test wants to look at.
 * Expected positions come from a separate float model of the random draws, which holds only while
 * the generator draws in the same order.
 */
#include "animation/animation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "object/control.h"
#include "object/property.h"
#include "object/propertylist.h"

namespace {

typedef AnimGenerator::sParticle Particle;

// ---------------------------------------------------------------------------------------------
// Primitives

TEST(AnimPrimitive, ClassesAreRegisteredAndMadeByName) {
  struct Case {
    const char* name;
    const char* base;
  };
  // Each row pairs a registered name with the name of its direct base, so putting a class between
  // AnimCell and AnimPrimitive would fail here even though the casts still worked.
  const Case kCases[] = {{"AnimPrimitive", "ObjectBase"},
                         {"AnimCell", "AnimPrimitive"},
                         {"AnimCollision", "AnimPrimitive"},
                         {"AnimGenerator", "AnimPrimitive"}};
  for (const Case& c : kCases) {
    const TypeInfo* type = TypeInfo::find(c.name);
    ASSERT_NE(type, nullptr) << c.name;
    EXPECT_STREQ(type->getBase()->getName(), c.base);
    EXPECT_EQ(type->getAttribute(), 0u);
    // The object is made from the type record alone and is owned by this loop, which deletes it
    // through the ObjectBase pointer.
    ObjectBase* object = type->newInstance();
    ASSERT_NE(object, nullptr) << c.name;
    EXPECT_EQ(object->getTypeInfo(), type);
    // A remainder of 0 means the instance starts on a 16-byte boundary. DefaultsAndModeBits asks
    // the same of the generator's first particle.
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(object) % 16, 0u) << c.name;
    EXPECT_NE(object->cast<AnimPrimitive>(), nullptr);
    delete object;
  }
  AnimCell cell;
  // AnimCell and AnimCollision are siblings, so a cast between them yields null instead of a
  // reinterpreted pointer.
  EXPECT_EQ(cell.cast<AnimCollision>(), nullptr);
  EXPECT_EQ(cell.cast<AnimCell>(), &cell);
}

TEST(AnimPrimitive, CellBitsKeepTheirWidths) {
  AnimCell cell;
  EXPECT_EQ(cell.getAttribute(), 1u);
  EXPECT_EQ(cell.getBlendMode(), 0u);
  EXPECT_EQ(cell.getColor().alpha, 255);
  EXPECT_EQ(cell.getSize().width, 0u);
  cell.setBlendMode(2);
  // 15 is binary 1111 and the attribute keeps three bits, giving 7. The blend mode set just before
  // must survive the bit that was cut off.
  cell.setAttribute(15);
  EXPECT_EQ(cell.getAttribute(), 7u);
  EXPECT_EQ(cell.getBlendMode(), 2u);
  // 5 is binary 101 and the blend mode keeps two bits, giving 1, while the attribute stays at 7.
  cell.setBlendMode(5);
  EXPECT_EQ(cell.getBlendMode(), 1u);
  EXPECT_EQ(cell.getAttribute(), 7u);
  // 3 fits the bits although it names no mode.
  cell.setBlendMode(3);
  EXPECT_EQ(cell.getBlendMode(), 3u);
  AnimCollision collision;
  // Unlike a cell's, a collision's attribute keeps all 32 bits.
  collision.setAttribute(0xDEADBEEF);
  EXPECT_EQ(collision.getAttribute(), 0xDEADBEEFu);
}

// Collects the names in publishing order, so comparing the result checks the order as well as the
// set. The names are copied into strings because the list ends with this function.
std::vector<std::string> propertyNames(ObjectBase& object) {
  PropertyList list;
  object.makePropertyList(list);
  std::vector<std::string> names;
  for (PropertyBase* property : list) names.push_back(property->getName());
  return names;
}

// Fills the caller's list and leaves the controls in it, so a test can go on using them by index.
// The caller has to end with deleteControls().
std::vector<std::string> controlNames(ObjectBase& object, List<ControlBase>& list) {
  object.makeControlList(list);
  std::vector<std::string> names;
  for (ControlBase* control : list) names.push_back(control->getName());
  return names;
}

// Frees the controls but leaves their pointers in the list, so the list must not be read
// afterwards.
void deleteControls(List<ControlBase>& list) {
  for (ControlBase* control : list) delete control;
}

TEST(AnimPrimitive, CellAndCollisionPublishTheirFieldsAndControls) {
  AnimCell cell;
  const std::vector<std::string> kCell = {"Position", "UV",        "Size",
                                          "Color",    "Attribute", "BlendMode"};
  EXPECT_EQ(propertyNames(cell), kCell);
  List<ControlBase> controls;
  EXPECT_EQ(controlNames(cell, controls), kCell);
  // Index 4 is the place of Attribute in kCell. The downcast is unchecked, so a field published
  // before it means changing these indexes too.
  const PropertyControl* attribute = static_cast<const PropertyControl*>(controls[4]);
  ASSERT_NE(attribute->getMaskInfo(), nullptr);
  ASSERT_EQ(attribute->getArrayNum(), 3u);
  EXPECT_STREQ(attribute->getMaskInfo()[2].mpName, "VFlip");
  // The third row masks bit 2, the highest of the three bits a cell's attribute keeps.
  EXPECT_EQ(attribute->getMaskInfo()[2].mMask, 4u);
  const PropertyControl* blend = static_cast<const PropertyControl*>(controls[5]);
  ASSERT_NE(blend->getEnumInfo(), nullptr);
  EXPECT_STREQ(blend->getEnumInfo()[2].mpName, "SUBTRACT");
  // A lane writing "Attribute" goes through the setter.
  attribute->getProperty()->setByType<unsigned int>(14u, ~0u);
  // 14 is binary 1110. The setter cuts it to three bits, giving 6, whereas a direct write to
  // storage could have spilled into neighbouring bits.
  EXPECT_EQ(cell.getAttribute(), 6u);
  deleteControls(controls);

  AnimCollision collision;
  const std::vector<std::string> kCollision = {"Position", "Size", "Attribute"};
  EXPECT_EQ(propertyNames(collision), kCollision);
  List<ControlBase> collisionControls;
  EXPECT_EQ(controlNames(collision, collisionControls), kCollision);
  deleteControls(collisionControls);
}

TEST(AnimPrimitiveDeathTest, ASecondAllocatorIsFatal) {
  // The block runs in a child process, so the allocator set there does not reach the other tests.
  // The text is a regular expression, hence the escaped parenthesis and full stops.
  EXPECT_DEATH(
      {
        AnimPrimitive::setAllocator(AllocatorBase::getGlobalAllocator());
        AnimPrimitive::setAllocator(AllocatorBase::getGlobalAllocator());
      },
      "\\) : Allocator already set\\.");
}

// ---------------------------------------------------------------------------------------------
// Generator

TEST(AnimGenerator, PublishesItsSettingsAndTwoTriggers) {
  AnimGenerator generator;
  // The positions matter as well as the names: the controls below are picked by index from this
  // same order.
  const std::vector<std::string> kProperties = {
      "MaxParticleNum", "GenerateRate",   "RandomSeed",        "Position",    "PlacementMode",
      "VelocityMode",   "BlendMode",      "RandomFlip",        "Color",       "UV",
      "Size",           "Direction",      "DirectionRange",    "Speed",       "SpeedRange",
      "Gravity",        "Scale",          "ScaleRange",        "InnerRadius", "OuterRadius",
      "LifeDuration",   "AppearanceTime", "DisappearanceTime", "ScaleRate"};
  EXPECT_EQ(propertyNames(generator), kProperties);
  List<ControlBase> controls;
  std::vector<std::string> kControls = kProperties;
  // The control for the rate goes by another name than its property, so this one entry is
  // replaced. The write through controls[1] further down shows that both reach the same value.
  kControls[1] = "GenerataionRate";
  kControls.push_back("Generate");
  kControls.push_back("Reset");
  EXPECT_EQ(controlNames(generator, controls), kControls);
  struct Case {
    unsigned int index;
    unsigned int rows;
    const char* last;
  };
  // Indexes 4, 5 and 6 are the placement, velocity and blend modes. Checking the last row against
  // the row count catches an entry added to or dropped from an enum table.
  const Case kEnums[] = {{4, 2, "UNIFORMLY_DISC"}, {5, 3, "DIRECTIONAL"}, {6, 3, "SUBTRACT"}};
  for (const Case& c : kEnums) {
    const PropertyControl* control = static_cast<const PropertyControl*>(controls[c.index]);
    ASSERT_NE(control->getEnumInfo(), nullptr) << c.index;
    ASSERT_EQ(control->getArrayNum(), c.rows);
    EXPECT_STREQ(control->getEnumInfo()[c.rows - 1].mpName, c.last);
  }
  // The rate's control writes the rate.
  static_cast<const PropertyControl*>(controls[1])
      ->getProperty()
      ->setByType<sFixed>(sFixed::Half, ~0u);
  EXPECT_EQ(generator.getGenerateRate(), sFixed::Half);

  // The 24 settings take indexes 0 to 23, so the two triggers follow at 24 and 25. The template
  // argument must match the trigger's own argument type, because static_cast does not check it.
  TriggerControl<unsigned int>* generate = static_cast<TriggerControl<unsigned int>*>(controls[24]);
  EXPECT_EQ(generate->getArgumentType(), 133u);
  // The trigger creates its three particles at once, with no update in between. 16 is the default
  // capacity, so the loop covers every slot.
  generate->trigger(3);
  unsigned int alive = 0;
  for (unsigned int i = 0; i < 16; ++i) alive += generator.getParticle(i).isAlive();
  EXPECT_EQ(alive, 3u);
  TriggerControl<void>* reset = static_cast<TriggerControl<void>*>(controls[25]);
  EXPECT_EQ(reset->getArgumentType(), 129u);
  reset->trigger();
  for (unsigned int i = 0; i < 16; ++i) EXPECT_FALSE(generator.getParticle(i).isAlive());
  deleteControls(controls);
}

TEST(AnimGenerator, DefaultsAndModeBits) {
  AnimGenerator generator;
  EXPECT_EQ(generator.getMaxParticleNum(), 16);
  EXPECT_EQ(generator.getRandomSeed(), 0x12345678u);
  EXPECT_EQ(generator.getGenerateRate(), sFixed::One);
  EXPECT_EQ(generator.getLifeDuration(), 60);
  EXPECT_TRUE(generator.getRandomFlip());
  EXPECT_EQ(generator.getPlacementMode(), 0u);
  EXPECT_EQ(generator.getScale(), 1.0f);
  // Velocity and blend mode keep two bits and placement keeps one: 6 (110) becomes 2, 7 (111)
  // becomes 3 and 3 (11) becomes 1. The flip flag must come through these cut writes unchanged.
  generator.setVelocityMode(6);
  generator.setBlendMode(7);
  generator.setPlacementMode(3);
  EXPECT_EQ(generator.getVelocityMode(), 2u);
  EXPECT_EQ(generator.getBlendMode(), 3u);
  EXPECT_EQ(generator.getPlacementMode(), 1u);
  EXPECT_TRUE(generator.getRandomFlip());
  // The reverse direction: clearing the flag must not disturb the velocity mode.
  generator.setRandomFlip(false);
  EXPECT_FALSE(generator.getRandomFlip());
  EXPECT_EQ(generator.getVelocityMode(), 2u);
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(&generator.getParticle(0)) % 16, 0u);
}

// The test's own copy of the random sequence, in float.
struct ReferenceRandom {
  u32 state;
  // The product and sum wrap modulo 2 to the 32, which unsigned arithmetic defines. The new state
  // is also the word handed out.
  u32 word() { return state = state * 214013u + 2531011u; }
  float uniform() {
    // The top 23 bits become the mantissa of a float in [1, 2), and subtracting 1 gives [0, 1). A
    // word of 0x80000000 makes the bits 0x3FC00000, which is 1.5, so the result is 0.5; 1 itself
    // is never reached.
    const u32 bits = (word() >> 9) | 0x3F800000u;
    float value;
    // Copying the bytes reads the bits as a float without breaking the aliasing rules.
    std::memcpy(&value, &bits, sizeof(value));
    return value - 1.0f;
  }
};

// Converts to 16.16 fixed point, so 0.5 becomes 32768. The cast drops the remainder towards zero.
s32 raw(float value) { return static_cast<s32>(value * 65536.0f); }

// Allows one raw step, 1/65536, because the float model and the generator may round the last bit
// differently.
void expectRaw(sFixed actual, float expected, const char* what, unsigned int index) {
  EXPECT_NEAR(actual.mValue, raw(expected), 1) << what << " of particle " << index;
}

// Disc placement, directional velocity, scale spread and flips from seed 0x12345678, against
// the formulas worked out here in float.
TEST(AnimGenerator, GoldenParticlesFromTheDefaultSeed) {
  AnimGenerator generator;
  generator.setInnerRadius(10);
  generator.setOuterRadius(30);
  generator.setVelocityMode(AnimGenerator::eVelocityDirectional);
  generator.setDirection(30.0f);
  generator.setDirectionRange(20.0f);
  generator.setSpeed(2.0f);
  generator.setSpeedRange(1.0f);
  generator.setScaleRange(0.5f);
  generator.setGravity(sVector(sFixed::Zero, sFixed(0.25f)));
  generator.setUV(sTexcoord(16, 32));
  generator.setSize(sSize(8, 4));
  generator.generate(6);
  // One float step below the nearest value to pi, and the choice shows: at radius 30 and nearly a
  // full turn the step moves a point by about 0.000014, almost the whole tolerance of one raw
  // unit.
  const float pi = 3.1415925f;
  ReferenceRandom random = {0x12345678u};
  for (unsigned int i = 0; i < 6; ++i) {
    const Particle& p = generator.getParticle(i);
    // Each particle uses six draws in this order: radius, angle, direction, speed, scale, flips.
    // Particle 2 therefore starts at the thirteenth word of the sequence.
    const float r = 10.0f + 20.0f * random.uniform();
    const float a = 2.0f * pi * random.uniform();
    expectRaw(p.position.x, std::cos(a) * r, "x", i);
    expectRaw(p.position.y, std::sin(a) * r, "y", i);
    // The range reaches to both sides of the setting, so 30 with a range of 20 gives 10 up to 50
    // degrees.
    const float direction = (30.0f - 20.0f + 40.0f * random.uniform()) * pi / 180.0f;
    // The speed is rounded to sFixed before it is multiplied by the cosine and sine. Leaving it in
    // float could move the velocity by more than the tolerance.
    const float speed = static_cast<float>(sFixed(2.0f - 1.0f + 2.0f * random.uniform()));
    expectRaw(p.velocity.x, std::cos(direction) * speed, "vx", i);
    expectRaw(p.velocity.y, std::sin(direction) * speed, "vy", i);
    // The drawn factor lies between 0.5 and 1.5 and is stored halved, so a particle's scale is
    // 0.25 to 0.75.
    expectRaw(p.scale, 0.5f * (1.0f - 0.5f + 1.0f * random.uniform()), "scale", i);
    // Both flips come from one word, bit 31 for X and bit 30 for Y, so this draw is taken whole
    // instead of through uniform().
    const u32 flips = random.word();
    EXPECT_EQ((p.flags & AnimGenerator::eParticleMirrorX) != 0, (flips & 0x80000000u) != 0) << i;
    EXPECT_EQ((p.flags & AnimGenerator::eParticleMirrorY) != 0, (flips & 0x40000000u) != 0) << i;
    EXPECT_EQ(p.acceleration.y, sFixed(0.25f));
    EXPECT_EQ(p.uv.x, 16);
    EXPECT_EQ(p.size.height, 4u);
    EXPECT_TRUE(p.isAlive());
    // No update has run yet, so a newborn is alive but still in phase 0 with alpha 0.
    EXPECT_EQ(p.getPhase(), 0u);
    EXPECT_EQ(p.alpha, 0.0f);
  }
  // A reset restarts the same sequence.
  const Particle first = generator.getParticle(0);
  // The saved particle is a copy, because the next birth writes into slot 0 again.
  generator.reset();
  generator.generate(1);
  EXPECT_EQ(generator.getParticle(0).position.x, first.position.x);
  EXPECT_EQ(generator.getParticle(0).velocity.y, first.velocity.y);
}

// Walks as far as the current capacity, so it can be called after setMaxParticleNum(), even with
// 0.
unsigned int aliveCount(AnimGenerator const& generator) {
  unsigned int alive = 0;
  for (unsigned int i = 0; i < generator.getMaxParticleNum(); ++i)
    alive += generator.getParticle(i).isAlive();
  return alive;
}

TEST(AnimGenerator, TheRateEmitsWholeParticlesAndCarriesTheFraction) {
  struct Case {
    float rate;
    std::vector<unsigned int> born;
  };
  // At rate 2.5 the first update emits 2 and keeps 0.5. The second has 3.0 to spend and emits 3,
  // and the pattern repeats.
  const Case kCases[] = {
      {1.0f, {1, 1, 1, 1}},
      {0.5f, {0, 1, 0, 1}},
      {2.5f, {2, 3, 2, 3}},
      {0.0f, {0, 0, 0, 0}},
  };
  for (const Case& c : kCases) {
    AnimGenerator generator;
    // Leaves room for the largest case, 10 births in all, so that a full set of slots cannot hide
    // one.
    generator.setMaxParticleNum(100);
    generator.setGenerateRate(sFixed(c.rate));
    std::vector<unsigned int> born;
    unsigned int before = 0;
    for (unsigned int i = 0; i < c.born.size(); ++i) {
      generator.update(sFixed::One);
      // The growth in live particles equals the births only because the default life of 60
      // outlasts these four updates.
      born.push_back(aliveCount(generator) - before);
      before = aliveCount(generator);
    }
    EXPECT_EQ(born, c.born) << c.rate;
  }
}

TEST(AnimGenerator, SlotsFillAndOnlyFreedOnesAreReused) {
  AnimGenerator generator;
  for (int i = 0; i < 16; ++i) generator.update(sFixed::One);
  EXPECT_EQ(aliveCount(generator), 16u);
  generator.update(sFixed::One);
  EXPECT_EQ(aliveCount(generator), 16u);
  // The first particle, born in the first update, dies at age 60 in the 61st; its slot takes
  // that update's birth.
  for (int i = 0; i < 44; ++i) generator.update(sFixed::One);
  // Age 0 after the 61st update shows that the slot was freed before the births, and that a
  // newborn is not aged in the update that creates it.
  EXPECT_EQ(generator.getParticle(0).age, sFixed(0, 16));
  EXPECT_EQ(generator.getParticle(0).getPhase(), 0u);

  AnimGenerator slots;
  slots.generate(0);
  EXPECT_EQ(aliveCount(slots), 0u);
  // A request beyond the capacity fills the 16 slots and drops the rest.
  slots.generate(1000);
  EXPECT_EQ(aliveCount(slots), 16u);
}

TEST(AnimGenerator, ParticlesFadeInHoldAndFadeOut) {
  struct Step {
    unsigned int phase;
    float alpha;
  };
  struct Case {
    unsigned short life, appear, disappear;
    std::vector<Step> steps;
    const char* what;
  };
  // Alpha is age/appear at first, then 1, then (life - age)/disappear once the time left is within
  // the fade-out. With life 8 and fades 2 and 3, age 5 has 3 left: phase 3 already, but alpha
  // still 3/3. In the last case the fade-in goes first, so age 1 gives 1/2 and age 2 drops to
  // 4/10. Each list stops one update short of the life.
  const Case kCases[] = {
      {8,
       2,
       3,
       {{1, 0.5f}, {2, 1}, {2, 1}, {2, 1}, {3, 0.75f * 4 / 3}, {3, 2.0f / 3}, {3, 1.0f / 3}},
       "fade in over 2, out over 3"},
      {4, 0, 0, {{2, 1}, {2, 1}, {2, 1}}, "no fades"},
      {6,
       2,
       10,
       {{1, 0.5f}, {3, 4.0f / 10}, {3, 3.0f / 10}, {3, 2.0f / 10}, {3, 1.0f / 10}},
       "fade-out longer than the life"},
  };
  for (const Case& c : kCases) {
    AnimGenerator generator;
    // With no births from the rate, the slot freed by the death stays empty; otherwise a newborn
    // could take it in the same update and look alive.
    generator.setGenerateRate(sFixed::Zero);
    generator.setLifeDuration(c.life);
    generator.setAppearanceTime(c.appear);
    generator.setDisappearanceTime(c.disappear);
    generator.generate(1);
    for (unsigned int i = 0; i < c.steps.size(); ++i) {
      generator.update(sFixed::One);
      const Particle& p = generator.getParticle(0);
      ASSERT_TRUE(p.isAlive()) << c.what << " step " << i;
      EXPECT_EQ(p.getPhase(), c.steps[i].phase) << c.what << " step " << i;
      EXPECT_FLOAT_EQ(p.alpha, c.steps[i].alpha) << c.what << " step " << i;
    }
    generator.update(sFixed::One);
    EXPECT_FALSE(generator.getParticle(0).isAlive()) << c.what << " dies at its life";
  }
  AnimGenerator brief;
  // A life of 0 still allows the birth, and the first update ends it.
  brief.setLifeDuration(0);
  brief.setGenerateRate(sFixed::Zero);
  brief.generate(1);
  brief.update(sFixed::One);
  EXPECT_FALSE(brief.getParticle(0).isAlive());
}

TEST(AnimGenerator, MovesOncePerUpdateAndBoundsTakeTheDrawnExtents) {
  AnimGenerator generator;
  generator.setPosition(sPoint(100, -40));
  generator.setGenerateRate(sFixed::Zero);
  generator.update(sFixed::One);
  // No live particle: the zero box, and the offset is the negated Position.
  EXPECT_EQ(generator.getBoundingBox().max.x, sFixed::Zero);
  // The offset is the centre of the box less Position, so an empty box at 0 gives 0 - 100 and 0 +
  // 40.
  EXPECT_EQ(generator.getCenterOffset().x, sFixed(-100, 16));
  EXPECT_EQ(generator.getCenterOffset().y, sFixed(40, 16));

  generator.setRandomFlip(false);
  generator.setVelocityMode(AnimGenerator::eVelocityDirectional);
  generator.setSpeed(3.0f);
  generator.setGravity(sVector(sFixed::Zero, sFixed::One));
  generator.setSize(sSize(10, 6));
  generator.setScaleRate(sFixed(0.25f));
  generator.generate(1);
  // Born at the centre with velocity (3, 0) and scale 0.5.
  const Particle& p = generator.getParticle(0);
  // The default scale of 1 is stored as 0.5, which makes Size times the stored scale half the
  // drawn width: 10 x 0.5 reaches 5 to each side.
  EXPECT_EQ(p.scale, sFixed::Half);
  generator.update(sFixed(2, 16));  // moved once whatever the delta
  EXPECT_EQ(p.position.x, sFixed(3, 16));
  // The position moves by the old velocity before gravity is added, so y is still 0 while the
  // vertical velocity is already 1. Age is the value that follows the delta of 2.
  EXPECT_EQ(p.position.y, sFixed::Zero);
  EXPECT_EQ(p.velocity.y, sFixed::One);
  EXPECT_EQ(p.scale, sFixed(0.75f));
  EXPECT_EQ(p.age, sFixed(2, 16));
  // Half extents Size x scale: (7.5, 4.5) around (3, 0), merged with the origin.
  const sAABB bounds = generator.getBoundingBox();
  // The box uses the values after the step: x is 3 and the scale 0.75, so 3 - 7.5 gives -4.5 and 3
  // + 7.5 gives 10.5.
  EXPECT_EQ(bounds.min.x, sFixed(-4.5f));
  EXPECT_EQ(bounds.max.x, sFixed(10.5f));
  EXPECT_EQ(bounds.min.y, sFixed(-4.5f));
  EXPECT_EQ(bounds.max.y, sFixed(4.5f));
  EXPECT_EQ(generator.getCenterOffset().x, sFixed(3.0f - 100.0f));
}

TEST(AnimGenerator, AParticlesQuadReachesScaleTimesSizeAndTheMirrorsSwapItsCorners) {
  Particle p{};
  p.position = sVector(sFixed(3, 16), sFixed(-2, 16));
  p.size = sSize(10, 6);
  p.scale = sFixed::Half;
  struct Case {
    u32 flags;
    float left, top, right, bottom;
  };
  // Half extents are 10 x 0.5 = 5 and 6 x 0.5 = 3 around (3, -2), so x runs from -2 to 8 and y
  // from -5 to 1. A mirror exchanges the two edges of its axis, so left may exceed right.
  const Case kCases[] = {
      {0, -2.0f, -5.0f, 8.0f, 1.0f},
      {AnimGenerator::eParticleMirrorX, 8.0f, -5.0f, -2.0f, 1.0f},
      {AnimGenerator::eParticleMirrorY, -2.0f, 1.0f, 8.0f, -5.0f},
      {AnimGenerator::eParticleMirrorX | AnimGenerator::eParticleMirrorY, 8.0f, 1.0f, -2.0f, -5.0f},
  };
  for (const Case& c : kCases) {
    p.flags = AnimGenerator::eParticleAlive | c.flags;
    sVector leftTop, rightBottom;
    p.getCorners(leftTop, rightBottom);
    EXPECT_EQ(leftTop.x, sFixed(c.left)) << c.flags;
    EXPECT_EQ(leftTop.y, sFixed(c.top)) << c.flags;
    EXPECT_EQ(rightBottom.x, sFixed(c.right)) << c.flags;
    EXPECT_EQ(rightBottom.y, sFixed(c.bottom)) << c.flags;
  }
  // Only a live particle past its birth is drawn.
  p.flags = 0;
  EXPECT_FALSE(p.isDrawn());
  p.flags = AnimGenerator::eParticleAlive;
  EXPECT_FALSE(p.isDrawn());
  // The phase lives in the same flags word as the alive and mirror bits, shifted up by
  // eParticlePhaseShift.
  p.flags = AnimGenerator::eParticleAlive |
            (AnimGenerator::ePhaseSteady << AnimGenerator::eParticlePhaseShift);
  EXPECT_TRUE(p.isDrawn());
}

TEST(AnimGenerator, PlacementAndVelocityModes) {
  // UNIFORMLY_DISC on a ring of one radius: every particle on the circle.
  AnimGenerator ring;
  ring.setPlacementMode(AnimGenerator::ePlacementUniformlyDisc);
  ring.setInnerRadius(20);
  ring.setOuterRadius(20);
  // With equal radii the draw for the radius has no effect and only the angle varies.
  ring.generate(16);
  for (unsigned int i = 0; i < 16; ++i)
    EXPECT_NEAR(ring.getParticle(i).position.length(), 20.0f, 0.001f) << i;

  // Outer radius 0: every particle starts at the centre.
  AnimGenerator centre;
  centre.setPlacementMode(AnimGenerator::ePlacementUniformlyDisc);
  centre.generate(4);
  for (unsigned int i = 0; i < 4; ++i) EXPECT_EQ(centre.getParticle(i).position.length(), 0.0f);

  // Position-dependent from a disc around 0: straight out from the centre.
  AnimGenerator burst;
  burst.setOuterRadius(50);
  burst.setVelocityMode(AnimGenerator::eVelocityPositionDependent);
  burst.setSpeed(4.0f);
  burst.generate(8);
  for (unsigned int i = 0; i < 8; ++i) {
    const Particle& p = burst.getParticle(i);
    // The cross product divided by the distance from the centre is the sideways part of the
    // velocity, which is 0 when it lies on the line through the centre.
    const float cross = static_cast<float>(p.position.x) * static_cast<float>(p.velocity.y) -
                        static_cast<float>(p.position.y) * static_cast<float>(p.velocity.x);
    EXPECT_NEAR(cross / p.position.length(), 0.0f, 0.01f) << i;
    EXPECT_NEAR(p.velocity.length(), 4.0f, 0.001f) << i;
  }
  // Born exactly at the centre it does not move.
  AnimGenerator still;
  still.setVelocityMode(AnimGenerator::eVelocityPositionDependent);
  still.setSpeed(4.0f);
  still.generate(1);
  EXPECT_EQ(still.getParticle(0).velocity.x, sFixed::Zero);
  EXPECT_EQ(still.getParticle(0).velocity.y, sFixed::Zero);

  // An outer radius below the inner one keeps the radii between the two.
  AnimGenerator inverted;
  // The radius runs from the inner towards the outer value, here 40 - 30 x draw, so a draw of 0.5
  // gives 25. The bounds below leave 0.01 for rounding.
  inverted.setInnerRadius(40);
  inverted.setOuterRadius(10);
  inverted.generate(16);
  for (unsigned int i = 0; i < 16; ++i) {
    const float r = inverted.getParticle(i).position.length();
    EXPECT_GE(r, 9.99f) << i;
    EXPECT_LE(r, 40.01f) << i;
  }
}

// A speed that does not fit sFixed saturates, and one that is not a number gives 0.
TEST(AnimGenerator, BirthValuesSaturateAndNaNGivesZero) {
  AnimGenerator generator;
  generator.setVelocityMode(AnimGenerator::eVelocityDirectional);
  // sFixed ends just below 32768, far under this speed, so the conversion has to clamp to its
  // limits.
  generator.setSpeed(1.0e30f);
  generator.setScale(-1.0e30f);
  generator.generate(1);
  EXPECT_EQ(generator.getParticle(0).velocity.x, sFixed::Max);
  EXPECT_EQ(generator.getParticle(0).scale, sFixed::Min);
  generator.setSpeed(std::numeric_limits<float>::quiet_NaN());
  // Slot 0 still holds the first particle, so this birth goes to slot 1.
  generator.generate(1);
  EXPECT_EQ(generator.getParticle(1).velocity.x, sFixed::Zero);
  EXPECT_EQ(generator.getParticle(1).velocity.y, sFixed::Zero);
}

TEST(AnimGenerator, OnlyChangedCountsAndSeedsReset) {
  AnimGenerator generator;
  generator.generate(3);
  // Setting the value already in force must not reset, so the three particles survive both calls.
  generator.setMaxParticleNum(16);
  generator.setRandomSeed(0x12345678u);
  EXPECT_EQ(aliveCount(generator), 3u);
  generator.setMaxParticleNum(4);
  EXPECT_EQ(aliveCount(generator), 0u);
  // With no slots at all, both a direct request and the rate's own births must end without
  // touching a particle.
  generator.setMaxParticleNum(0);
  generator.generate(5);
  generator.update(sFixed::One);
  EXPECT_EQ(aliveCount(generator), 0u);
  generator.setMaxParticleNum(4);
  generator.generate(1);
  const sFixed x = generator.getParticle(0).position.x;
  generator.setRandomSeed(7);
  generator.generate(1);
  generator.setRandomSeed(0x12345678u);
  generator.generate(1);
  EXPECT_EQ(generator.getParticle(0).position.x, x);
  // Three births were asked for since the capacity became 4, so a count of 1 shows that both seed
  // changes emptied the slots.
  EXPECT_EQ(aliveCount(generator), 1u);
}

}  // namespace
