// The Backups view's place in the Vehicles area: "#/vehicles/:backups". A
// vehicle id never holds ":", so no vehicle page can take this place.
export const BACKUPS_PARAM = ':backups';
