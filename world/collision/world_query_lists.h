#pragma once
// The collision body a world query tests for each kind of listed object;
// null for a null object.
class CollisionBody;
class GenericObject;
class Grenade;
class Soldier;
class Tree;
class Vehicle;
class Weapon;

CollisionBody* QueryBodyOf(GenericObject* object);
CollisionBody* QueryBodyOf(Soldier* soldier);
CollisionBody* QueryBodyOf(Vehicle* vehicle);
CollisionBody* QueryBodyOf(Grenade* grenade);
CollisionBody* QueryBodyOf(Weapon* weapon);
CollisionBody* QueryBodyOf(Tree* tree);
