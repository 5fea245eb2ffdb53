/**
 * The features that work on the viewer's pages, each registering its
 * contributions (`app/viewerContributions.ts`) from its own folder. Loaded
 * with the viewer; removing a feature from the viewer is removing its line.
 */
import './drawing/viewer'
import './comments/viewer'
import './paragraphs/viewer'
import './objects/viewer'
import './notes/viewer'
import './links/viewer'
import './clipboard/viewer'
import './ocr/viewer'
import './crop/viewer'
import './measuring/viewer'
