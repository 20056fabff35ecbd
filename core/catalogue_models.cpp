// The fifteen built-in models in level order. Seen from the build camera gx grows to the
// right, gy toward the player and gz upward; layers are a third of a standard brick apart, so
// a brick three layers up sits on top of one below and smaller steps overlap on purpose.
// Steps build bottom-up; within a step the bricks are listed in ghost order.

#include <utility>

#include "core/catalogue.hpp"

namespace marbleton {

namespace {

BrickDef brick(const char* type, const char* color, int gx, int gy, int gz, int rot = 0) {
    return BrickDef{type, color, gx, gy, gz, rot};
}

StepDef step(std::vector<BrickDef> bricks) {
    return StepDef{std::move(bricks)};
}

ModelDef model(const char* id, const char* title, const char* tier, const char* collection,
               std::vector<StepDef> steps) {
    return ModelDef{id, title, tier, collection, std::move(steps)};
}

}  // namespace

// model(id, title, tier, collection, steps); brick(type, color, gx, gy, gz, rot = 0).
const std::vector<ModelDef> MODELS = {
    // Rubber Duck: a two-layer body with a low front, topped by head and orange beak.
    model("duck", "Rubber Duck", "early", "Pond Friends",
          {
              step({
                  brick("2x2", "yellow", 0, 0, 0),  // body
              }),
              step({
                  brick("2x2", "yellow", 0, 0, 1),  // back, raised
              }),
              step({
                  brick("1x2", "yellow", 0, 2, 0),  // front of the body
              }),
              step({
                  brick("1x1", "yellow", 0, 0, 2),  // head
                  brick("1x1", "orange", 0, 1, 2),  // beak
              }),
          }),
    // Tiny Car: red body between black wheel pairs, a blue cabin with a windscreen and a
    // bonnet lamp in front of it.
    model("car", "Tiny Car", "early", "Wheels & Roads",
          {
              step({
                  brick("2x4", "red", 1, 0, 0),  // body
              }),
              step({
                  brick("1x2", "black", 0, 1, 0),  // left wheels
                  brick("1x2", "black", 3, 1, 0),  // right wheels
              }),
              step({
                  brick("1x2", "blue", 1, 0, 1),  // cabin
              }),
              step({
                  brick("1x1", "white", 1, 2, 1),   // windscreen
                  brick("1x1", "yellow", 2, 2, 1),  // bonnet lamp
              }),
          }),
    // Sunny Flower: leaves on the ground, a stem, red petals left and right and behind, and
    // a yellow centre facing the player.
    model("flower", "Sunny Flower", "early", "Garden Patch",
          {
              step({
                  brick("plate_1x2", "green", 1, 1, 0),  // leaves
              }),
              step({
                  brick("1x1", "green", 1, 1, 1),  // stem
              }),
              step({
                  brick("1x2", "red", 0, 1, 1),  // left petals
                  brick("1x2", "red", 2, 1, 1),  // right petals
              }),
              step({
                  brick("1x1", "yellow", 1, 2, 2),  // centre
                  brick("1x1", "red", 1, 1, 2),     // top petal
                  brick("1x1", "red", 1, 0, 2),     // back petal
              }),
          }),
    // Block Tree: an orange trunk under a green crown that grows to a peak on the right.
    model("tree", "Block Tree", "early", "Garden Patch",
          {
              step({
                  brick("1x2", "orange", 0, 0, 0),  // trunk
              }),
              step({
                  brick("2x2", "green", 0, 1, 2),  // lower leaves
              }),
              step({
                  brick("1x2", "green", 0, 0, 3),  // upper leaves over the trunk
              }),
              step({
                  brick("1x1", "green", 1, 0, 3),  // upper leaves, back right
                  brick("1x1", "green", 1, 1, 4),  // treetop
              }),
          }),
    // Sailboat: a blue hull with a pointed bow toward the player, a yellow mast and a wide
    // white sail across it with a red pennant flying from its end.
    model("boat", "Sailboat", "early", "Pond Friends",
          {
              step({
                  brick("2x4", "blue", 1, 0, 0),  // hull
              }),
              step({
                  brick("1x2", "blue", 1, 4, 0),  // bow
                  brick("1x1", "blue", 1, 6, 0),  // bow tip
              }),
              step({
                  brick("1x1", "yellow", 2, 1, 1),  // mast
              }),
              step({
                  brick("1x4", "white", 0, 2, 3, 90),  // sail, across the boat
                  brick("1x1", "red", 4, 1, 3),        // pennant
              }),
          }),
    // Cozy House: side and back walls, a blue door and a yellow window in front, a red roof
    // set back over them, and a green hedge with a bush beside the house.
    model("house", "Cozy House", "medium", "Town Builds",
          {
              step({
                  brick("1x4", "white", 0, 0, 0),  // left wall
                  brick("1x4", "white", 3, 0, 0),  // right wall
              }),
              step({
                  brick("1x2", "white", 1, 0, 0),  // back wall
                  brick("1x2", "white", 2, 0, 0),  // back wall
              }),
              step({
                  brick("1x2", "blue", 1, 2, 0),  // door
              }),
              step({
                  brick("1x2", "yellow", 2, 2, 0),   // window
                  brick("2x4", "red", 0, 1, 2, 90),  // roof
              }),
              step({
                  brick("1x2", "green", 5, 2, 0),  // hedge
                  brick("1x1", "green", 6, 3, 0),  // bush
              }),
          }),
    // Fire Truck: red body on four black wheels, a raised red cab at the front, a white
    // ladder across the back and a blue and a yellow beacon on the cab roof.
    model("fire_truck", "Fire Truck", "medium", "Town Builds",
          {
              step({
                  brick("2x4", "red", 1, 0, 0),  // body
              }),
              step({
                  brick("1x1", "black", 0, 0, 0),  // rear left wheel
                  brick("1x1", "black", 3, 0, 0),  // rear right wheel
                  brick("1x1", "black", 0, 3, 0),  // front left wheel
                  brick("1x1", "black", 3, 3, 0),  // front right wheel
              }),
              step({
                  brick("1x2", "red", 1, 2, 1),  // cab, left
                  brick("1x2", "red", 2, 2, 1),  // cab, right
              }),
              step({
                  brick("1x4", "white", 0, 1, 2, 90),  // ladder
              }),
              step({
                  brick("1x1", "blue", 1, 2, 2),    // blue light
                  brick("1x1", "yellow", 2, 2, 2),  // amber light
              }),
          }),
    // Rescue Copter: red cabin with a clear windscreen in front, a blue tail boom with a
    // yellow fin and a black tail rotor, and a black rotor across the top.
    model("helicopter", "Rescue Copter", "medium", "Sky Fleet",
          {
              step({
                  brick("2x2", "red", 1, 2, 0),  // cabin
              }),
              step({
                  brick("1x1", "transparent", 1, 4, 0),  // windscreen, left
                  brick("1x1", "transparent", 2, 4, 0),  // windscreen, right
              }),
              step({
                  brick("1x2", "blue", 1, 0, 1),  // tail boom
              }),
              step({
                  brick("1x1", "yellow", 1, 0, 2),  // tail fin
                  brick("1x1", "black", 2, 0, 1),   // tail rotor
              }),
              step({
                  brick("1x4", "black", 0, 2, 3, 90),  // main rotor
              }),
          }),
    // Block Bot: blue torso with red arms and black hands, a white head behind a pair of
    // yellow eyes, and black antennas at the sides of the head.
    model("robot", "Block Bot", "medium", "Sky Fleet",
          {
              step({
                  brick("2x2", "blue", 1, 1, 0),  // torso
              }),
              step({
                  brick("1x2", "red", 0, 1, 1),  // left arm
                  brick("1x2", "red", 3, 1, 1),  // right arm
              }),
              step({
                  brick("2x2", "white", 1, 0, 3),  // head
              }),
              step({
                  brick("1x1", "yellow", 1, 2, 3),  // left eye
                  brick("1x1", "yellow", 2, 2, 3),  // right eye
              }),
              step({
                  brick("1x1", "black", 0, 3, 0),  // left hand
                  brick("1x1", "black", 3, 3, 0),  // right hand
                  brick("1x1", "black", 0, 0, 3),  // left antenna
                  brick("1x1", "black", 3, 0, 3),  // right antenna
              }),
          }),
    // Mini Castle: two towers with red turret roofs, a tall keep behind with battlements
    // and a banner, and a blue gatehouse with wall above it.
    model("castle", "Mini Castle", "medium", "Royal Blocks",
          {
              step({
                  brick("2x2", "white", 0, 2, 0),  // left tower
                  brick("2x2", "white", 4, 2, 0),  // right tower
              }),
              step({
                  brick("2x4", "white", 1, 0, 1, 90),  // keep
                  brick("1x1", "white", 2, 2, 1),      // wall over the gate
                  brick("1x1", "white", 3, 2, 1),      // wall over the gate
              }),
              step({
                  brick("2x2", "blue", 2, 3, 0),  // gatehouse
              }),
              step({
                  brick("1x2", "red", 0, 2, 3),    // left turret roof
                  brick("1x2", "red", 5, 2, 3),    // right turret roof
                  brick("1x1", "white", 1, 0, 3),  // battlement
              }),
              step({
                  brick("1x1", "blue", 4, 0, 3),  // banner
              }),
          }),
    // City Block: along the street from left to right a blue office tower, an orange
    // townhouse, a red shop with windows and door, white flats and a small park with a
    // tree; a mailbox, a street lamp and a bush stand on the pavement in front.
    model("city_block", "City Block", "advanced", "Metro Bricks",
          {
              step({
                  brick("2x4", "blue", 0, 0, 0),     // office tower
                  brick("1x4", "orange", 2, 0, 0),   // townhouse
                  brick("2x4", "red", 3, 0, 0, 90),  // shop, back
              }),
              step({
                  brick("2x4", "white", 7, 0, 0),   // flats
                  brick("1x1", "orange", 9, 1, 0),  // tree trunk
                  brick("1x2", "yellow", 3, 2, 0),  // shop window
              }),
              step({
                  brick("1x2", "black", 4, 2, 0),   // shop door
                  brick("1x2", "yellow", 5, 2, 0),  // shop window
                  brick("1x2", "red", 6, 2, 0),     // shop corner
              }),
              step({
                  brick("2x2", "blue", 0, 0, 3),   // office, upper floors
                  brick("2x2", "white", 7, 0, 3),  // flats, upper floor
                  brick("2x2", "green", 9, 1, 2),  // tree crown
              }),
              step({
                  brick("1x1", "red", 1, 4, 0),     // mailbox
                  brick("1x1", "black", 6, 4, 0),   // lamp post
                  brick("1x1", "green", 10, 4, 0),  // bush
              }),
              step({
                  brick("1x1", "yellow", 6, 4, 3),  // lamp
                  brick("1x1", "red", 2, 0, 3),     // townhouse chimney
              }),
          }),
    // Space Station: a white core with side modules and thrusters at the back, blue solar
    // wings through the middle with red tip lights, a green lab with a yellow antenna on
    // top, and a clear observation dome in front.
    model("space_station", "Space Station", "advanced", "Orbit Works",
          {
              step({
                  brick("2x4", "white", 3, 1, 0),  // core module
              }),
              step({
                  brick("1x2", "white", 2, 1, 0),  // left module
                  brick("1x2", "white", 5, 1, 0),  // right module
              }),
              step({
                  brick("1x1", "orange", 3, 0, 0),  // left thruster
                  brick("1x1", "orange", 4, 0, 0),  // right thruster
              }),
              step({
                  brick("1x4", "blue", 0, 3, 1, 90),  // left solar wing
                  brick("1x4", "blue", 4, 3, 1, 90),  // right solar wing
              }),
              step({
                  brick("2x2", "green", 3, 1, 2),        // lab
                  brick("2x2", "transparent", 3, 5, 0),  // observation dome
                  brick("1x1", "yellow", 4, 1, 3),       // antenna
              }),
              step({
                  brick("1x1", "red", 0, 4, 1),  // left wing light
                  brick("1x1", "red", 7, 4, 1),  // right wing light
              }),
          }),
    // Friendly Dragon: side on, tail to the left and head to the right; a green body with a
    // yellow belly and a front leg, orange wings with red spikes behind, and a black eye.
    model("dragon", "Friendly Dragon", "advanced", "Fantasy Forge",
          {
              step({
                  brick("2x4", "green", 2, 0, 0),  // body
              }),
              step({
                  brick("2x2", "green", 4, 1, 0),  // chest
                  brick("1x2", "green", 1, 1, 0),  // tail
              }),
              step({
                  brick("1x1", "red", 0, 2, 0),    // tail tip
                  brick("1x1", "green", 4, 3, 0),  // front leg
              }),
              step({
                  brick("1x1", "yellow", 2, 4, 0),  // belly
                  brick("1x1", "yellow", 3, 4, 0),  // belly
                  brick("2x2", "green", 5, 1, 2),   // head
              }),
              step({
                  brick("1x2", "orange", 2, 1, 2),  // wing
                  brick("1x2", "orange", 3, 1, 2),  // wing
              }),
              step({
                  brick("1x1", "black", 6, 3, 2),  // eye
                  brick("1x1", "red", 2, 0, 2),    // back spike
                  brick("1x1", "red", 3, 0, 2),    // back spike
              }),
          }),
    // Pirate Ship: side on, an orange hull with stern left and bow right, cannons and
    // lanterns along the front, a mast with a white sail, a black flag and a red pennant.
    model("pirate_ship", "Pirate Ship", "advanced", "Fantasy Forge",
          {
              step({
                  brick("2x4", "orange", 2, 0, 0),  // midship
              }),
              step({
                  brick("2x2", "orange", 0, 1, 0),  // stern
                  brick("2x2", "orange", 4, 1, 0),  // bow
              }),
              step({
                  brick("1x1", "black", 3, 0, 1),  // mast
              }),
              step({
                  brick("1x1", "black", 1, 3, 0),   // cannon
                  brick("1x1", "black", 4, 3, 0),   // cannon
                  brick("1x1", "yellow", 0, 3, 0),  // stern lantern
              }),
              step({
                  brick("1x1", "yellow", 5, 3, 0),     // bow lantern
                  brick("1x4", "white", 1, 1, 2, 90),  // sail
              }),
              step({
                  brick("1x2", "black", 0, 0, 2),  // pirate flag
                  brick("1x1", "red", 5, 1, 2),    // pennant
              }),
          }),
    // Block Train: a red boiler with a black chimney and an orange cab with a white roof,
    // then blue, yellow and green wagons riding on black wheels.
    model("train", "Block Train", "advanced", "Metro Bricks",
          {
              step({
                  brick("2x4", "red", 0, 0, 0),  // boiler
              }),
              step({
                  brick("2x4", "orange", 2, 0, 0),  // cab
                  brick("1x1", "black", 0, 2, 1),   // chimney
                  brick("1x1", "black", 4, 2, 0),   // first wagon's wheels
                  brick("1x1", "black", 5, 2, 0),
              }),
              step({
                  brick("2x4", "blue", 4, 0, 1),  // first wagon
              }),
              step({
                  brick("1x1", "black", 6, 2, 0),  // second wagon's wheels
                  brick("1x1", "black", 7, 2, 0),
                  brick("1x1", "black", 8, 2, 0),  // third wagon's wheels
                  brick("1x1", "black", 9, 2, 0),
              }),
              step({
                  brick("2x4", "yellow", 6, 0, 1),  // second wagon
              }),
              step({
                  brick("2x4", "green", 8, 0, 1),  // third wagon
                  brick("1x1", "white", 2, 2, 1),  // cab roof
                  brick("1x1", "white", 3, 2, 1),  // cab roof
              }),
          }),
};

}  // namespace marbleton
