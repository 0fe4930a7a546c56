// The values of a vehicle as the page shows them: for each group of the load
// answer its members, their labels and units, and the dot path in the vehicle's
// main file that each one is read from and written to. Data only.

export const RB = 'properties.prop_truck_rb.';
export const GB = `${RB}gearbox.params.`;
export const COM_PATH = `${RB}centerOfMassOffset.y`;
export const FRICTION_BASE = 'properties.prop_truck_friction_updater.frictionMaterialsList';
const WHEEL = 'properties.prop_truck_wheel.';

// rows: [member, label, unit?, path?]; the path defaults to prefix + member.
const rows = (prefix, list) => list.map(([key, label, unit = '', path]) => ({ key, label, unit, path: path ?? prefix + key }));

// Tabs of the vehicle page, in order.
export const TABS = [
  { id: 'engine', label: 'Engine & drivetrain' },
  { id: 'gearbox', label: 'Gearbox' },
  { id: 'fuel', label: 'Fuel & water' },
  { id: 'suspension', label: 'Suspension' },
  { id: 'wheels', label: 'Wheels' },
  { id: 'equipment', label: 'Equipment' },
];

// Scalar groups of the load answer. Groups after "water" are present only when
// the vehicle has the equipment; their members may be a subset.
export const MAIN_GROUPS = [
  {
    id: 'engine', title: 'Engine', tab: 'engine', fields: rows(`${RB}engine.params.`, [
      ['torque', 'Torque', 'N·m'],
      ['responsiveness', 'Responsiveness'],
      ['maxDeltaAngVel', 'Engine speed change', 'rad/s'],
      ['brakesDelay', 'Brake delay', 's'],
      ['jerkingScale', 'Jerking strength', '×'],
      ['jerkingPeriod', 'Jerking period', 's'],
      ['rpmDropTime', 'RPM drop time', 's'],
      ['rpmDropTimeOnHandbrake', 'RPM drop time on handbrake', 's'],
    ]),
  },
  {
    id: 'drivetrain', title: 'Drivetrain', tab: 'engine', fields: [
      ...rows('properties.prop_truck_gearbox_controller.', [
        ['awdMode', 'All-wheel drive mode'],
        ['difflockMode', 'Diff lock mode'],
        ['isLowGearAvailable', 'Low gear available'],
        ['highGearAngularSpeedMultiplier', 'High gear speed multiplier', '×'],
      ]),
      ...rows(RB, [
        ['diffLockType', 'Diff lock type'],
        ['pedalsResponsiveness', 'Pedal responsiveness'],
      ]),
    ],
  },
  {
    id: 'steering', title: 'Steering', tab: 'engine', fields: rows(RB, [
      ['maxSteerSpeed', 'Steering speed', 'rad/s'],
      ['backSteerSpeed', 'Return speed', 'rad/s'],
    ]),
  },
  {
    id: 'gearboxParams', title: 'Gearbox parameters', tab: 'gearbox', fields: rows(GB, [
      ['clutchSwitchTime', 'Clutch time', 's'],
      ['defaultGearSwitchDelay', 'Gear change delay', 's'],
      ['upperGearSwitchDelayBase', 'Upshift delay', 's'],
      ['downGearSwitchDelay', 'Downshift delay', 's'],
      ['neutralGearSwitchingDelay', 'Neutral delay', 's'],
      ['reverseGear.angularVelocity', 'Reverse gear, top speed', 'rad/s'],
      ['reverseGear.gearRatio', 'Reverse gear, ratio'],
      ['highGear.angularVelocity', 'High gear, top speed', 'rad/s'],
      ['highGear.gearRatio', 'High gear, ratio'],
      ['lowRangeGear.angularVelocity', 'Low range, top speed', 'rad/s'],
      ['lowRangeGear.gearRatio', 'Low range, ratio'],
    ]),
  },
  {
    id: 'fuel', title: 'Fuel', tab: 'fuel', fields: rows('properties.prop_fuel_tank.', [
      ['maxFuelTankVolume', 'Tank volume', 'L'],
      ['startFuelTankVolume', 'Fuel at start', 'L'],
      ['fuelConsumption', 'Consumption', 'L/h'],
      ['reverseFuelConsumptionCoeff', 'Consumption in reverse', '×'],
      ['awdFuelConsumptionCoeff', 'Consumption with all-wheel drive', '×'],
      ['lowRangeFuelConsumptionCoeff', 'Consumption in low range', '×'],
    ]),
  },
  {
    id: 'reserve_tank', title: 'Reserve tank', tab: 'fuel', fields: rows('properties.prop_reserve_tank.', [
      ['maxFuelTankVolume', 'Reserve volume', 'L'],
      ['infinityFuel', 'Never runs dry'],
    ]),
  },
  {
    id: 'water', title: 'Water and visibility', tab: 'fuel', fields: [
      ...rows('', [
        ['waterHeightDelta', 'Water depth allowance', 'm', 'properties.prop_truck_teleporter.waterHeightDelta'],
        ['truckVisibilityInFogOfWar', 'Visibility in fog of war', 'm', 'properties.prop_truck_view.truckVisibilityInFogOfWar'],
      ]),
      ...rows('properties.prop_truck_under_water_cheker.', [
        ['warningLevel', 'Flood warning level', 'm'],
        ['floodTime', 'Time until flooded', 's'],
      ]),
      ...rows('properties.prop_phys_substance_target.', [
        ['waterDragMultiplier', 'Drag in water', '×'],
        ['oilDragMultiplier', 'Drag in oil', '×'],
      ]),
    ],
  },
  {
    id: 'centerOfMass', title: 'Centre of mass', tab: 'suspension', fields: rows('', [
      ['y', 'Height offset', 'm', COM_PATH],
    ]),
  },
  {
    id: 'winch', title: 'Winch', tab: 'equipment', fields: [
      ...rows('properties.prop_truck_view_winch_controller.winch.', [
        ['maxLength', 'Max. length', 'm'],
        ['minLength', 'Min. length', 'm'],
        ['pullStrength', 'Pull strength'],
      ]),
      ...rows('properties.prop_truck_view_winch_controller.', [['winchPullSpeed', 'Pull speed', 'm/s']]),
    ],
  },
  {
    id: 'crane_ik', title: 'Crane arm', tab: 'equipment', fields: rows('properties.prop_ik.', [
      ['movementspeedXZ', 'Horizontal speed', 'm/s'],
      ['movementspeedY', 'Vertical speed', 'm/s'],
    ]),
  },
  {
    id: 'crane_rb', title: 'Crane winch', tab: 'equipment', fields: rows('properties.prop_truck_crane_rb.winch.', [
      ['maxLength', 'Max. length', 'm'],
      ['strength', 'Strength'],
    ]),
  },
  {
    id: 'sand_scalper', title: 'Sand screen', tab: 'equipment', fields: [
      ...rows('properties.prop_truck_mobile_sand_screen.', [
        ['sandDistance', 'Sand distance', 'm'],
        ['materialCheckRadius', 'Material check radius', 'm'],
      ]),
      ...rows('properties.prop_usable.smartsEntryPoints.SandStorage.', [
        ['usableCheckerDistance', 'Usable distance', 'm', 'properties.prop_usable.smartsEntryPoints.SandStorage.checkers.UsableCheckerDistance.distance'],
        ['focusDistance', 'Focus distance', 'm'],
      ]),
    ],
  },
  {
    id: 'dozer', title: 'Dozer blade', tab: 'equipment', fields: rows('properties.prop_terraforming_bucket.', [
      ['emptyBladeAngle', 'Blade angle, empty', '°'],
      ['fullBladeAngle', 'Blade angle, full', '°'],
    ]),
  },
  { id: 'flattener', title: 'Flattener', tab: 'equipment', fields: rows('', [['sizeX', 'Width', 'm', 'properties.prop_truck_flattener.flattener.size.x']]) },
  { id: 'roller', title: 'Asphalt roller', tab: 'equipment', fields: rows('', [['sizeX', 'Width', 'm', 'properties.prop_truck_asphalt_roller.asphaltRoller.size.x']]) },
  { id: 'paver', title: 'Asphalt paver', tab: 'equipment', fields: rows('', [['sizeX', 'Width', 'm', 'properties.prop_truck_asphalter.asphalter.size.x']]) },
  {
    id: 'bridge', title: 'Bridge layer', tab: 'equipment', fields: rows('properties.prop_bridgelayer.', [
      ['bridgePrice', 'Bridge price'],
      ['delayAttachDetach', 'Attach and detach time', 's'],
    ]),
  },
  {
    id: 'dump', title: 'Dump body', tab: 'equipment', fields: [
      ...rows('properties.prop_load_volume.', [
        ['volumeMass', 'Load mass', 'kg'],
        ['pourMultiplier', 'Pour rate', '×'],
      ]),
      ...rows('properties.prop_load_volume_controller.', [
        ['sandDistance', 'Sand distance', 'm'],
        ['refillSpeed', 'Refill speed'],
        ['motorMaxForce', 'Motor force'],
      ]),
    ],
  },
];

// Columns of the tables; `field` is the member's place inside the array element.
export const GEAR_COLUMNS = [
  { key: 'angularVelocity', field: 'angularVelocity', label: 'Top speed', unit: 'rad/s' },
  { key: 'gearRatio', field: 'gearRatio', label: 'Ratio', unit: '' },
  { key: 'targetSpeedMin', field: 'targetSpeedRangeKmh.x', label: 'Shift range from', unit: 'km/h' },
  { key: 'targetSpeedMax', field: 'targetSpeedRangeKmh.y', label: 'Shift range to', unit: 'km/h' },
];

export const SUSPENSION_COLUMNS = [
  { key: 'min', label: 'Min. travel', unit: 'm' },
  { key: 'max', label: 'Max. travel', unit: 'm' },
  { key: 'height', label: 'Height', unit: 'm' },
  { key: 'strength', label: 'Strength', unit: '' },
  { key: 'damping', label: 'Damping', unit: '' },
];

// The slot members the service can write; the others are shown as text.
export const SLOT_COLUMNS = [
  { key: 'steeringAngle', label: 'Steering angle', unit: '°' },
  { key: 'handbrakeStrength', label: 'Handbrake strength', unit: '' },
  { key: 'isConnectedToHandbrake', label: 'On handbrake', unit: '' },
  { key: 'torqueType', label: 'Torque type', unit: '' },
];

const WHEEL_FIELDS = {
  width: ['Width', 'm'],
  radius: ['Radius', 'm'],
  geomRadius: ['Mesh radius', 'm'],
  mass: ['Mass', 'kg'],
  substanceFriction: ['Mud friction', ''],
  sidewaysFrictionMultiplier: ['Sideways grip', '×'],
  softForceScale: ['Soft contact force', '×'],
  isSoftContactEnableForStaticOnly: ['Soft contact only when still', ''],
  isSoftContactEnabled: ['Soft contact', ''],
  activateCriticalCollisionTypeOnInit: ['Critical collisions from the start', ''],
};

const SURFACES = {
  default: 'Default',
  asphalt: 'Asphalt',
  sand: 'Sand',
  grass: 'Grass',
  ground: 'Ground',
  sub_mud: 'Under mud',
  mud_grass: 'Mud and grass',
  gravel: 'Gravel',
  mud_sand: 'Mud and sand',
};

const FRICTION_FIELDS = {
  frictionValue: 'Friction',
  substanceFriction: 'Mud friction',
  terrainDeformationFactor: 'Terrain deformation',
};

// "isSoftContactEnabled" -> "Is soft contact enabled", for names no table knows.
export function humanise(key) {
  const text = String(key)
    .replace(/_/g, ' ')
    .replace(/([a-z0-9])([A-Z])/g, '$1 $2')
    .replace(/([A-Z]+)([A-Z][a-z])/g, '$1 $2')
    .toLowerCase()
    .trim();
  return text ? text[0].toUpperCase() + text.slice(1) : String(key);
}

// Place of a name in one of the tables above; names no table knows go last.
const rank = (table, name) => {
  const at = Object.keys(table).indexOf(name);
  return at < 0 ? Number.MAX_SAFE_INTEGER : at;
};

// What a wheel file's dot path is: {kind: 'model'}, {kind: 'friction', surface,
// surfaceLabel, surfaceRank, field, label, rank} or {kind: 'value', label, unit,
// rank}. The ranks give the order the page shows them in: the service's answers
// list members by name.
export function wheelFieldInfo(path) {
  if (path === 'properties.geom.nameTpl') return { kind: 'model' };
  if (path.startsWith(`${FRICTION_BASE}.`)) {
    const rest = path.slice(FRICTION_BASE.length + 1);
    const dot = rest.indexOf('.');
    if (dot > 0) {
      const surface = rest.slice(0, dot);
      const field = rest.slice(dot + 1);
      return {
        kind: 'friction',
        surface,
        surfaceLabel: SURFACES[surface] ?? humanise(surface),
        surfaceRank: rank(SURFACES, surface),
        field,
        label: FRICTION_FIELDS[field] ?? humanise(field),
        rank: rank(FRICTION_FIELDS, field),
      };
    }
  }
  const name = path.startsWith(WHEEL) ? path.slice(WHEEL.length) : path.split('.').pop();
  const [label, unit] = WHEEL_FIELDS[name] ?? [humanise(name), ''];
  return { kind: 'value', label, unit, rank: rank(WHEEL_FIELDS, name) };
}
