#pragma once
// The unit type tables, read once at start-up from the tab-separated files
// under data\stats and unchanged afterwards. Every unit names its type by
// row index. A weapon of kind k fires projectiles of type k; a thrown
// grenade of type t flies as projectile type t + 7.
//
// Layout of every file: a label line "label<TAB>N", one skipped heading
// line, then N rows of at most 499 characters whose fields are separated by
// runs of TABs (vehicles.txt also splits at ',', '(' and ')'). Bad rows and
// values are reported (see data_text.h) and read as the nearest sane value,
// so a row keeps its index.
#include <string>
#include <vector>

// Limb health of the five limbs, in limb-index order: Head, RUpperArm,
// RLowerArm, LUpperArm, LLowerArm. Not in the file.
constexpr int kLimbCount = 5;
constexpr float kLimbHealth[kLimbCount] = {50.0f, 50.0f, 25.0f, 50.0f, 25.0f};

struct SoldierType {
    std::string name;
    std::string model;  // "data\models\characters\" + field
    int unused = 0;
    float health = 0.0f;
    float speed = 0.0f;       // the walk speed is capped at 3 x speed
    float jumpHeight = 0.0f;  // metres a jump rises
    float limbHealth[kLimbCount] = {kLimbHealth[0], kLimbHealth[1], kLimbHealth[2], kLimbHealth[3], kLimbHealth[4]};
};

// Weapon kinds (rows of the weapon table).
enum WeaponKind {
    kWeaponFists = 0,  // needs no ammunition
    kWeaponMachineGun = 1,
    kWeaponRocketLauncher = 2,
    kWeaponFlameThrower = 3,  // counts shown divided by 6
    kWeaponSword = 4,         // needs no ammunition; the bots' sword fighter
    kWeaponGrenadeLauncher = 5,
    kWeaponFlag = 6,
    kWeaponKindCount = 7
};

struct WeaponType {
    std::string name;
    std::string icon;   // "data\ui\" + field
    std::string model;  // "data\models\weapons\" + field
    int clipSize = 0;
    int totalAmmo = 0;  // rounds of a new weapon, clip included; never below clipSize
    int maxReserve = 0;
    float reloadTime = 0.0f;
    float shotInterval = 0.0f;  // seconds between shots, always > 0
    float damage = 0.0f;
    float mass = 0.0f;  // always > 0
    float unused = 0.0f;
    float muzzleSpeed = 0.0f;  // always > 0
};

struct GrenadeType {
    std::string name;
    std::string icon;   // "data\ui\" + field
    std::string model;  // "data\models\projectiles\" + field
    int initialCount = 0;
    int maxCarried = 0;
    float unused = 0.0f;
    float damage = 0.0f;
    float throwSpeed = 0.0f;
    float fuseTime = 0.0f;
};

struct VehicleType {
    std::string name;
    std::string model;  // "data\models\vehicles\" + field
    float params[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    std::vector<std::string> seatNames;  // exactly one: the driver's seat
};

// Projectile types: the firing weapon's kind, or 7 + the grenade type.
enum ProjectileKind {
    kProjectileBullet = 1,
    kProjectileRocket = 2,
    kProjectileFlame = 3,
    kProjectileShell = 5,
    kProjectileHandGrenade = 7,
    kProjectileKindCount = 8
};

struct ProjectileType {
    std::string name;
    std::string icon;   // "" when the field starts with '0', else "data\ui\" + field
    std::string model;  // "data\models\projectiles\" + field
    float mass = 0.0f;  // always > 0: it divides the drag force
    float flameGrowth = 0.0f;
    float acceleration = 0.0f;
    float restitution = 0.0f;  // 0 to 1
    float drag = 0.0f;         // never negative
    float gravityFactor = 0.0f;
};

extern std::vector<SoldierType> g_SoldierTypes;
extern std::vector<WeaponType> g_WeaponTypes;
extern std::vector<GrenadeType> g_GrenadeTypes;
extern std::vector<VehicleType> g_VehicleTypes;
extern std::vector<ProjectileType> g_ProjectileTypes;

// Each Load reads the file at the path and appends one record per row;
// false when the file cannot be opened (the table is then unchanged).
// Get returns the row at index, or null when there is none. Clear empties
// the table (tests, reloads).
class SoldierTypeTable {
public:
    static bool Load(const std::string& path);
    static SoldierType* Get(int index);
    static int Count();
    static void Clear();
};

class WeaponTypeTable {
public:
    static bool Load(const std::string& path);
    static WeaponType* Get(int index);
    static int Count();
    static void Clear();
};

class GrenadeTypeTable {
public:
    static bool Load(const std::string& path);
    static GrenadeType* Get(int index);
    static int Count();
    static void Clear();
};

class VehicleTypeTable {
public:
    static bool Load(const std::string& path);
    static VehicleType* Get(int index);
    static int Count();
    static void Clear();
};

class ProjectileTypeTable {
public:
    static bool Load(const std::string& path);
    static ProjectileType* Get(int index);
    static int Count();
    static void Clear();
    // The icon path of a type; "" for none or an unknown type.
    static std::string GetIconPath(int type);
};

// Limits the readers hold the files to.
constexpr int kMaxTypeRows = 256;
constexpr size_t kMaxTypeRowChars = 499;
