// The vehicle page's own texts for the values of a load answer: the tabs, each
// group's title and tab, the labels and units of the members, the columns of the
// tables and the names in wheel files. Where a group member is written comes
// from the answer itself. Data only.

import { labelFromKey } from '../../names.js';

export const RB = 'properties.prop_truck_rb.';
export const GB = `${RB}gearbox.params.`;
export const COM_PATH = `${RB}centerOfMassOffset.y`;
export const FRICTION_BASE = 'properties.prop_truck_friction_updater.frictionMaterialsList';
const WHEEL = 'properties.prop_truck_wheel.';

// Tabs of the vehicle page, in order.
export const TABS = [
  { id: 'engine', label: 'Engine & drivetrain' },
  { id: 'gearbox', label: 'Gearbox' },
  { id: 'fuel', label: 'Fuel & water' },
  { id: 'suspension', label: 'Suspension' },
  { id: 'wheels', label: 'Wheels' },
  { id: 'equipment', label: 'Equipment' },
];

// The groups of the load answer in page order: their title and tab, and their
// members' labels and units as member: [label, unit]. The answer's field_paths
// name which members a group has and where each is written; a group or member
// these lack is still shown, after the others, under a name made from its key.
export const GROUPS = {
  engine: {
    title: 'Engine', tab: 'engine', fields: {
      torque: ['Torque', 'N·m'],
      responsiveness: ['Responsiveness'],
      maxDeltaAngVel: ['Engine speed change', 'rad/s'],
      brakesDelay: ['Brake delay', 's'],
      jerkingScale: ['Jerking strength', 'times'],
      jerkingPeriod: ['Jerking period', 's'],
      rpmDropTime: ['RPM drop time', 's'],
      rpmDropTimeOnHandbrake: ['RPM drop time on handbrake', 's'],
    },
  },
  drivetrain: {
    title: 'Drivetrain', tab: 'engine', fields: {
      awdMode: ['All-wheel drive mode'],
      difflockMode: ['Diff lock mode'],
      isLowGearAvailable: ['Low gear available'],
      highGearAngularSpeedMultiplier: ['High gear speed multiplier', 'times'],
      diffLockType: ['Diff lock type'],
      pedalsResponsiveness: ['Pedal responsiveness'],
    },
  },
  steering: {
    title: 'Steering', tab: 'engine', fields: {
      maxSteerSpeed: ['Steering speed', 'rad/s'],
      backSteerSpeed: ['Return speed', 'rad/s'],
    },
  },
  gearboxParams: {
    title: 'Gearbox parameters', tab: 'gearbox', fields: {
      clutchSwitchTime: ['Clutch time', 's'],
      defaultGearSwitchDelay: ['Gear change delay', 's'],
      upperGearSwitchDelayBase: ['Upshift delay', 's'],
      downGearSwitchDelay: ['Downshift delay', 's'],
      neutralGearSwitchingDelay: ['Neutral delay', 's'],
      'reverseGear.angularVelocity': ['Reverse gear, top speed', 'rad/s'],
      'reverseGear.gearRatio': ['Reverse gear, ratio'],
      'highGear.angularVelocity': ['High gear, top speed', 'rad/s'],
      'highGear.gearRatio': ['High gear, ratio'],
      'lowRangeGear.angularVelocity': ['Low range, top speed', 'rad/s'],
      'lowRangeGear.gearRatio': ['Low range, ratio'],
    },
  },
  fuel: {
    title: 'Fuel', tab: 'fuel', fields: {
      maxFuelTankVolume: ['Tank volume', 'L'],
      startFuelTankVolume: ['Fuel at start', 'L'],
      fuelConsumption: ['Consumption', 'L/h'],
      reverseFuelConsumptionCoeff: ['Consumption in reverse', 'times'],
      awdFuelConsumptionCoeff: ['Consumption with all-wheel drive', 'times'],
      lowRangeFuelConsumptionCoeff: ['Consumption in low range', 'times'],
    },
  },
  reserve_tank: {
    title: 'Reserve tank', tab: 'fuel', fields: {
      maxFuelTankVolume: ['Reserve volume', 'L'],
      infinityFuel: ['Never runs dry'],
    },
  },
  water: {
    title: 'Water and visibility', tab: 'fuel', fields: {
      waterHeightDelta: ['Water depth allowance', 'm'],
      truckVisibilityInFogOfWar: ['Visibility in fog of war', 'm'],
      warningLevel: ['Flood warning level', 'm'],
      floodTime: ['Time until flooded', 's'],
      waterDragMultiplier: ['Drag in water', 'times'],
      oilDragMultiplier: ['Drag in oil', 'times'],
    },
  },
  centerOfMass: { title: 'Centre of mass', tab: 'suspension', fields: { y: ['Height offset', 'm'] } },
  winch: {
    title: 'Winch', tab: 'equipment', fields: {
      maxLength: ['Max. length', 'm'],
      minLength: ['Min. length', 'm'],
      pullStrength: ['Pull strength'],
      winchPullSpeed: ['Pull speed', 'm/s'],
    },
  },
  crane_ik: {
    title: 'Crane arm', tab: 'equipment', fields: {
      movementspeedXZ: ['Horizontal speed', 'm/s'],
      movementspeedY: ['Vertical speed', 'm/s'],
    },
  },
  crane_rb: { title: 'Crane winch', tab: 'equipment', fields: { maxLength: ['Max. length', 'm'], strength: ['Strength'] } },
  sand_scalper: {
    title: 'Sand screen', tab: 'equipment', fields: {
      sandDistance: ['Sand distance', 'm'],
      materialCheckRadius: ['Material check radius', 'm'],
      usableCheckerDistance: ['Usable distance', 'm'],
      focusDistance: ['Focus distance', 'm'],
    },
  },
  dozer: {
    title: 'Dozer blade', tab: 'equipment', fields: {
      emptyBladeAngle: ['Blade angle, empty', '°'],
      fullBladeAngle: ['Blade angle, full', '°'],
    },
  },
  flattener: { title: 'Flattener', tab: 'equipment', fields: { sizeX: ['Width', 'm'] } },
  roller: { title: 'Asphalt roller', tab: 'equipment', fields: { sizeX: ['Width', 'm'] } },
  paver: { title: 'Asphalt paver', tab: 'equipment', fields: { sizeX: ['Width', 'm'] } },
  bridge: {
    title: 'Bridge layer', tab: 'equipment', fields: {
      bridgePrice: ['Bridge price'],
      delayAttachDetach: ['Attach and detach time', 's'],
    },
  },
  dump: {
    title: 'Dump body', tab: 'equipment', fields: {
      volumeMass: ['Load mass', 'kg'],
      pourMultiplier: ['Pour rate', 'times'],
      sandDistance: ['Sand distance', 'm'],
      refillSpeed: ['Refill speed'],
      motorMaxForce: ['Motor force'],
    },
  },
};

// The columns of a table, written like the groups' members as
// member: [label, unit, field]; `field` is the member's place inside the array
// element when it is not the member's own name.
const columns = (table) => Object.entries(table).map(([key, [label, unit = '', field = key]]) => ({ key, label, unit, field }));

export const GEAR_COLUMNS = columns({
  angularVelocity: ['Top speed', 'rad/s'],
  gearRatio: ['Ratio'],
  targetSpeedMin: ['Shift range from', 'km/h', 'targetSpeedRangeKmh.x'],
  targetSpeedMax: ['Shift range to', 'km/h', 'targetSpeedRangeKmh.y'],
});

export const SUSPENSION_COLUMNS = columns({
  min: ['Min. travel', 'm'],
  max: ['Max. travel', 'm'],
  height: ['Height', 'm'],
  strength: ['Strength'],
  damping: ['Damping'],
});

// The slot members the service can write; the others are shown as text.
export const SLOT_COLUMNS = columns({
  steeringAngle: ['Steering angle', '°'],
  handbrakeStrength: ['Handbrake strength'],
  isConnectedToHandbrake: ['On handbrake'],
  torqueType: ['Torque type'],
});

const WHEEL_FIELDS = {
  width: ['Width', 'm'],
  radius: ['Radius', 'm'],
  geomRadius: ['Mesh radius', 'm'],
  mass: ['Mass', 'kg'],
  substanceFriction: ['Mud friction', ''],
  sidewaysFrictionMultiplier: ['Sideways grip', 'times'],
  softForceScale: ['Soft contact force', 'times'],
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

// Place of a name in one of the tables above; names no table knows go last.
export const rank = (table, name) => {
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
        surfaceLabel: SURFACES[surface] ?? labelFromKey(surface),
        surfaceRank: rank(SURFACES, surface),
        field,
        label: FRICTION_FIELDS[field] ?? labelFromKey(field),
        rank: rank(FRICTION_FIELDS, field),
      };
    }
  }
  const name = path.startsWith(WHEEL) ? path.slice(WHEEL.length) : path.split('.').pop();
  const [label, unit] = WHEEL_FIELDS[name] ?? [labelFromKey(name), ''];
  return { kind: 'value', label, unit, rank: rank(WHEEL_FIELDS, name) };
}

// ---------------------------------------------------------------- what the game can take

// Values the game cannot take, by the end of their dot path: sizes, lengths,
// masses, volumes, times and torque below 0, and a wheel without a radius,
// width or mass. Each kind gives the lowest value allowed (`min`, or `above`
// for a bound the value must exceed) and the reason shown beside the field.
const LIMIT_KINDS = {
  time: { min: 0, reason: 'A time cannot be negative' },
  length: { min: 0, reason: 'A length cannot be negative' },
  volume: { min: 0, reason: 'A volume cannot be negative' },
  mass: { min: 0, reason: 'A mass cannot be negative' },
  torque: { min: 0, reason: 'Torque cannot be negative' },
  wheel: { above: 0, reason: 'A wheel needs a value above 0 here' },
};

const LIMITS = {
  'engine.params.torque': 'torque',
  'engine.params.brakesDelay': 'time',
  'engine.params.jerkingPeriod': 'time',
  'engine.params.rpmDropTime': 'time',
  'engine.params.rpmDropTimeOnHandbrake': 'time',
  'gearbox.params.clutchSwitchTime': 'time',
  'gearbox.params.defaultGearSwitchDelay': 'time',
  'gearbox.params.upperGearSwitchDelayBase': 'time',
  'gearbox.params.downGearSwitchDelay': 'time',
  'gearbox.params.neutralGearSwitchingDelay': 'time',
  'prop_fuel_tank.maxFuelTankVolume': 'volume',
  'prop_fuel_tank.startFuelTankVolume': 'volume',
  'prop_fuel_tank.fuelConsumption': 'volume',
  'prop_reserve_tank.maxFuelTankVolume': 'volume',
  'prop_reserve_tank.startFuelTankVolume': 'volume',
  'prop_truck_under_water_cheker.floodTime': 'time',
  'winch.maxLength': 'length',
  'winch.minLength': 'length',
  'prop_truck_mobile_sand_screen.sandDistance': 'length',
  'prop_truck_mobile_sand_screen.materialCheckRadius': 'length',
  'UsableCheckerDistance.distance': 'length',
  'SandStorage.focusDistance': 'length',
  'size.x': 'length',
  'prop_bridgelayer.delayAttachDetach': 'time',
  'prop_load_volume.volumeMass': 'mass',
  'prop_load_volume_controller.sandDistance': 'length',
  'prop_truck_wheel.width': 'wheel',
  'prop_truck_wheel.radius': 'wheel',
  'prop_truck_wheel.mass': 'wheel',
  'prop_truck_wheel.geomRadius': 'length',
  'prop_truck_wheel.rimRadius': 'length',
};

// The limit of the value at dot path `path`: {min} or {above}, with its
// reason; null when the game takes any number there.
export function hardLimit(path) {
  for (const [tail, kind] of Object.entries(LIMITS)) {
    if (path === tail || path.endsWith(`.${tail}`)) return LIMIT_KINDS[kind];
  }
  return null;
}

// Readable labels of the codes the game uses for fixed settings; codes not
// listed are read from their own words (codeLabel).
const CODE_LABELS = {
  AWD_ON: 'Always on',
  AWD_OFF: 'Off',
  AWD_MANUAL: 'Switchable',
  DIFFLOCK_ON: 'Always on',
  DIFFLOCK_OFF: 'Off',
  DIFFLOCK_MANUAL: 'Switchable',
  DLT_ALWAYS: 'Always locked',
  DLT_INSTALLED: 'Installed',
  DLT_UNINSTALLED: 'Not installed',
  DLT_NONE: 'None',
  TT_Full: 'Full',
  TT_Connectable: 'Connectable',
};

// The label of `code` among the codes of its setting (`set`): the table's, else
// the code's own words without the prefix every code of the set shares
// ("DIFF_ALWAYS_ON" among "DIFF_…" -> "Always on").
export function codeLabel(code, set = []) {
  if (Object.hasOwn(CODE_LABELS, code)) return CODE_LABELS[code];
  let prefix = '';
  const others = set.filter((c) => c !== code);
  if (others.length > 0) {
    const parts = code.split('_');
    for (let i = parts.length - 1; i > 0; i--) {
      const candidate = `${parts.slice(0, i).join('_')}_`;
      if (others.every((c) => c.startsWith(candidate))) {
        prefix = candidate;
        break;
      }
    }
  }
  const words = code.slice(prefix.length).split('_').filter(Boolean).map((w) => w.toLowerCase());
  if (words.length === 0) return code;
  return [words[0][0].toUpperCase() + words[0].slice(1), ...words.slice(1)].join(' ');
}
