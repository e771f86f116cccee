// The product version; the build generates version.js from the project version in CMakeLists.txt.
export declare const APP_VERSION: string;
