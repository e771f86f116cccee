// Raised together with the host's version.
export const APP_VERSION = "0.1.29";
